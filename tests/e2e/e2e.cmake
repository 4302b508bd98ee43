# SPDX-License-Identifier: GPL-2.0-or-later
# End-to-end tests: the real zirk binary in a private X server, driven with
# keys as a player would, checked on its window's pixels and on the sound it
# writes through SDL's disk audio driver. Needs python3, Xvfb, xdotool, xwd
# and openbox (scripts/setup-debian test installs them).

# The eight mazes of the first game after start, so that the tests can
# steer through them.
add_executable(zirk_maze_dump ${CMAKE_CURRENT_LIST_DIR}/maze_dump.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/null_host/null_host.cpp)
target_include_directories(zirk_maze_dump PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zirk_maze_dump PRIVATE zirk_core zirk_host_files)

# Whole games recorded and played back on the headless host, for the
# window's replay tests.
add_executable(zirk_replay_tool ${CMAKE_CURRENT_LIST_DIR}/replay_tool.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/headless/headless_host.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/headless/screen_text.cpp)
target_include_directories(zirk_replay_tool PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zirk_replay_tool PRIVATE zirk_core zirk_host_files zirk_png_writer zirk_replay GTest::gtest)

find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(WARNING "python3 not found: the end-to-end tests are not registered")
  return()
endif()

# Each module starts its own X server on a free display, so the tests may
# run in parallel. The test is named after the module with its "test_"
# replaced by the label; a directory given after the timeout holds modules
# that live outside this folder. The longer a module may take, the earlier
# it begins (a fresh build folder has no times of earlier runs to go by),
# so that the longest games do not begin last.
function(zirk_add_harness_test label module timeout_seconds)
  string(REPLACE "test_" "${label}_" test_name ${module})
  add_test(NAME ${test_name}
    COMMAND Python3::Interpreter -B ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_e2e.py
            --zirk $<TARGET_FILE:zirk> --maze-dump $<TARGET_FILE:zirk_maze_dump> ${module})
  set_tests_properties(${test_name} PROPERTIES LABELS ${label} TIMEOUT ${timeout_seconds} COST ${timeout_seconds})
  if(ARGN)
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "PYTHONPATH=${ARGN}")
  endif()
endfunction()

zirk_add_harness_test(e2e test_title 60)
zirk_add_harness_test(e2e test_game 240)
zirk_add_harness_test(e2e test_pages 60)
zirk_add_harness_test(e2e test_window 90)
zirk_add_harness_test(e2e test_no_devices 60)
zirk_add_harness_test(e2e test_sound_device 60)
# The window's tests once more through SDL's renderer, the path of video
# drivers without a window surface (Xvfb always offers one).
add_test(NAME e2e_window_renderer
  COMMAND Python3::Interpreter -B ${CMAKE_CURRENT_LIST_DIR}/run_e2e.py
          --zirk $<TARGET_FILE:zirk> --maze-dump $<TARGET_FILE:zirk_maze_dump> test_window)
set_tests_properties(e2e_window_renderer PROPERTIES LABELS e2e TIMEOUT 90 ENVIRONMENT "ZIRK_PRESENTATION=renderer")
zirk_add_harness_test(e2e test_desktop 90)
zirk_add_harness_test(e2e test_held_keys 90)
zirk_add_harness_test(e2e test_settings_file 120)
zirk_add_harness_test(e2e test_host_options 120)
zirk_add_harness_test(e2e test_replay 300)
set_tests_properties(e2e_replay PROPERTIES ENVIRONMENT "ZIRK_REPLAY_TOOL=$<TARGET_FILE:zirk_replay_tool>")
# The window's game plays in the browser too, where the browser's tests are.
if(NOT ZIRK_SANITIZE)
  set_tests_properties(e2e_replay PROPERTIES FIXTURES_REQUIRED zirk_web_site
    ENVIRONMENT "ZIRK_REPLAY_TOOL=$<TARGET_FILE:zirk_replay_tool>;ZIRK_WEB_SITE=${CMAKE_BINARY_DIR}/web/site")
endif()
