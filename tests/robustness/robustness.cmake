# SPDX-License-Identifier: GPL-2.0-or-later
# Robustness runs of the real binary under Xvfb, through the end-to-end
# harness (tests/e2e/harness.py): a soak of random keys in the real window
# and the fault runs (the window closed at awkward moments, no audio device,
# page files that vanish or are no plain files). Included from
# tests/CMakeLists.txt after e2e/e2e.cmake, whose test registration and
# zirk_maze_dump they use.
#
# The short forms run in CI; the window soak lasts 20 s there and
# ZIRK_WINDOW_SOAK_SECONDS=300 gives the five-minute form.

if(NOT COMMAND zirk_add_harness_test)
  message(WARNING "python3 or the end-to-end harness missing: the robustness runs are not registered")
  return()
endif()

zirk_add_harness_test(robustness test_window_soak 420 ${CMAKE_CURRENT_LIST_DIR})
zirk_add_harness_test(robustness test_faults 120 ${CMAKE_CURRENT_LIST_DIR})
zirk_add_harness_test(robustness test_process 90 ${CMAKE_CURRENT_LIST_DIR})
zirk_add_harness_test(robustness test_long_pages 90 ${CMAKE_CURRENT_LIST_DIR})
zirk_add_harness_test(robustness test_clock 90 ${CMAKE_CURRENT_LIST_DIR})
# A minute of a level's clock on the renderer path in 4K full screen: long,
# and "quiet": its 5 ms are a machine's with nothing else to do (builds
# beside it, even at the lowest priority, make handovers 5 to 9 ms late).
# It reads the game's pacing trace, which only the suite's builds have.
if(ZIRK_TEST_PROBES)
  zirk_add_harness_test(robustness test_clock_lag 240 ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(robustness_clock_lag PROPERTIES LABELS "robustness;long;quiet")
endif()
# 300 ends in a row with every core and the X server kept busy: without the
# other tests, as the long stage of scripts/test runs it.
zirk_add_harness_test(robustness test_many_ends 300 ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(robustness_many_ends PROPERTIES LABELS "robustness;long" RUN_SERIAL TRUE)
