# SPDX-License-Identifier: GPL-2.0-or-later
# The benchmark's pieces, built with -DZIRK_BENCHMARKS=ON (bench/run builds
# and runs them and prints the table; docs/performance.md, "Summary"):
#   - ZIRK_BENCHMARK_TRACE: the SDL host records key, picture and click
#     times into the file named by ZIRK_TRACE_FILE (bench/host_trace.cpp);
#   - ZIRK_HOST_PACING=OFF: the SDL host with every wait zero, to measure
#     what the pacing saves;
#   - zirk_maze_benchmark: BuildMaze for every level of every difficulty
#     (Google Benchmark, when it is installed);
#   - zirk_sdl_baseline: the minimal SDL2 program the game's memory is
#     measured against.

if(ZIRK_SDL_HOST)
  option(ZIRK_BENCHMARK_TRACE "Record key, picture and click times in the SDL host" OFF)
  if(ZIRK_BENCHMARK_TRACE)
    target_sources(zirk_sdl_host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/host_trace.cpp)
    target_compile_definitions(zirk_sdl_host PRIVATE ZIRK_BENCHMARK_TRACE=1)
  endif()
  option(ZIRK_HOST_PACING "Let the SDL host pace its polling loops (OFF: a benchmark's comparison)" ON)
  if(NOT ZIRK_HOST_PACING)
    target_compile_definitions(zirk_sdl_host PRIVATE ZIRK_HOST_PACING=0)
  endif()

  add_executable(zirk_sdl_baseline ${CMAKE_CURRENT_LIST_DIR}/sdl_baseline.cpp)
  target_link_libraries(zirk_sdl_baseline PRIVATE SDL2::SDL2)
  set_target_properties(zirk_sdl_baseline PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()

find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(zirk_maze_benchmark ${CMAKE_CURRENT_LIST_DIR}/maze_benchmark.cpp)
  target_link_libraries(zirk_maze_benchmark PRIVATE zirk_core zirk_host_files benchmark::benchmark)
  set_target_properties(zirk_maze_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(ZIRK_BUILD_TESTS)
    # A quick run of one case keeps the benchmark building and working.
    add_test(NAME bench_maze_smoke
      COMMAND zirk_maze_benchmark --benchmark_filter=BM_BuildMaze/difficulty:5/level:8 --benchmark_min_time=0.01)
  endif()
else()
  message(STATUS "Google Benchmark not found (libbenchmark-dev): zirk_maze_benchmark is not built")
endif()
