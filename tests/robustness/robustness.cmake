# Robustness runs of the real binary under Xvfb, through the end-to-end
# harness (tests/e2e/harness.py): a soak of random keys in the real window
# and the fault runs (the window closed at awkward moments, no audio device,
# page files that vanish or are no plain files). Included from
# tests/CMakeLists.txt after e2e/e2e.cmake, whose zirk_maze_dump they use.
#
# The short forms run in CI; the window soak lasts 20 s there and
# ZIRK_WINDOW_SOAK_SECONDS=300 gives the five-minute form.

find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND OR NOT TARGET zirk_maze_dump)
  message(WARNING "python3 or the maze dump tool missing: the robustness runs are not registered")
  return()
endif()

function(zirk_add_robustness_test module timeout_seconds)
  string(REPLACE "test_" "robustness_" test_name ${module})
  add_test(NAME ${test_name}
    COMMAND Python3::Interpreter -B ${PROJECT_SOURCE_DIR}/tests/e2e/run_e2e.py
            --zirk $<TARGET_FILE:zirk> --maze-dump $<TARGET_FILE:zirk_maze_dump> ${module})
  set_tests_properties(${test_name} PROPERTIES
    LABELS "robustness"
    TIMEOUT ${timeout_seconds}
    ENVIRONMENT "PYTHONPATH=${CMAKE_CURRENT_LIST_DIR}")
endfunction()

zirk_add_robustness_test(test_window_soak 420)
zirk_add_robustness_test(test_faults 120)
