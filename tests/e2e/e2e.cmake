# End-to-end tests: the real zirk binary in a private X server, driven with
# keys as a player would, checked on its window's pixels and on the sound it
# writes through SDL's disk audio driver. Needs python3, Xvfb, xdotool, xwd
# and openbox (scripts/setup-debian test installs them).

# The eight mazes of the first game after start, so that the tests can
# steer through them.
add_executable(zirk_maze_dump ${CMAKE_CURRENT_LIST_DIR}/maze_dump.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/headless/headless_host.cpp)
target_include_directories(zirk_maze_dump PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zirk_maze_dump PRIVATE zirk_core ZLIB::ZLIB)

find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(WARNING "python3 not found: the end-to-end tests are not registered")
  return()
endif()

# Each module starts its own X server on a free display, so the tests may
# run in parallel.
function(zirk_add_e2e_test module timeout_seconds)
  string(REPLACE "test_" "e2e_" test_name ${module})
  add_test(NAME ${test_name}
    COMMAND Python3::Interpreter -B ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_e2e.py
            --zirk $<TARGET_FILE:zirk> --maze-dump $<TARGET_FILE:zirk_maze_dump> ${module})
  set_tests_properties(${test_name} PROPERTIES LABELS e2e TIMEOUT ${timeout_seconds})
endfunction()

zirk_add_e2e_test(test_title 60)
zirk_add_e2e_test(test_game 240)
zirk_add_e2e_test(test_pages 60)
zirk_add_e2e_test(test_window 90)
zirk_add_e2e_test(test_no_devices 60)
