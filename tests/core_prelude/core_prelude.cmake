# SPDX-License-Identifier: GPL-2.0-or-later
# The boundary of the platform-free code: the game, the shell and the machine
# include no platform header, and the compiler refuses a core file that calls
# the C library or the system itself.
set(ZIRK_CORE_CHECK ${PROJECT_SOURCE_DIR}/cmake/check_core_headers.cmake)
set(ZIRK_PRELUDE ${PROJECT_SOURCE_DIR}/src/services/core_prelude.h)
add_test(NAME core_includes_no_platform_headers
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${ZIRK_CORE_CHECK})
add_test(NAME core_header_check_names_each_fault
  COMMAND ${CMAKE_COMMAND} -DCHECK=${ZIRK_CORE_CHECK} -DPRELUDE=${ZIRK_PRELUDE}
          -P ${CMAKE_CURRENT_LIST_DIR}/check_finds_platform_headers.cmake)

# A game file compiled as the core is; as it stands it builds, so that each
# call below is the one reason its build fails.
set(ZIRK_PRELUDE_COMPILE ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PROJECT_SOURCE_DIR}/src
  -include ${ZIRK_PRELUDE} ${CMAKE_CURRENT_LIST_DIR}/calls_from_the_game.cpp)
add_test(NAME core_prelude_lets_a_game_file_build COMMAND ${ZIRK_PRELUDE_COMPILE})
foreach(call printf fopen exit getenv time localtime_r open read)
  add_test(NAME core_prelude_refuses_${call} COMMAND ${ZIRK_PRELUDE_COMPILE} -DZIRK_CALL_${call})
  # GCC names the call; clang shows it in the quoted line below its message.
  set_tests_properties(core_prelude_refuses_${call} PROPERTIES PASS_REGULAR_EXPRESSION
    "error: attempt to use (poisoned \"${call}\"|a poisoned identifier\n[^\n]*[^A-Za-z0-9_]${call}\\()")
endforeach()
