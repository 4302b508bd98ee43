# SPDX-License-Identifier: GPL-2.0-or-later
# zirk.exe under wine on the end-to-end harness's X server (test_zirk_exe.py),
# with the first game's mazes from the maze dump built for Windows too. The
# harness starts programs itself: each gets a short script that hands it to
# wine (the emulator scripts/windows gives CMake): the built zirk.exe, or the
# one $ZIRK_EXE names (scripts/windows: the one unpacked from the zip).
add_executable(zirk_maze_dump ${PROJECT_SOURCE_DIR}/tests/e2e/maze_dump.cpp
                              ${PROJECT_SOURCE_DIR}/tests/null_host/null_host.cpp)
target_include_directories(zirk_maze_dump PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(zirk_maze_dump PRIVATE zirk_core zirk_host_files)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The harness gives each run of the game its own XDG_CONFIG_HOME and
# XDG_DATA_HOME: there, through Z:, the run's settings and replays, so that no
# run finds another's in the prefix's user folders (a run with them empty
# uses those, as a player's would).
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/wine/zirk
  CONTENT "#!/bin/sh
[ -n \"$XDG_CONFIG_HOME\" ] && set -- \"--config=Z:$XDG_CONFIG_HOME/zirk/zirk.conf\" \"$@\"
[ -n \"$XDG_DATA_HOME\" ] && set -- \"--record-dir=Z:$XDG_DATA_HOME/zirk/replays\" \"$@\"
exec ${CMAKE_CROSSCOMPILING_EMULATOR} \"\${ZIRK_EXE:-$<TARGET_FILE:zirk>}\" \"$@\"
"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/wine/zirk_maze_dump
  CONTENT "#!/bin/sh\nexec ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:zirk_maze_dump> \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Python by its path: a target as the command would be run under the
# emulator, wine, which runs a Unix program but loses its exit status.
add_test(NAME windows_zirk_exe
  COMMAND ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/tests/e2e/run_e2e.py
          --zirk ${CMAKE_BINARY_DIR}/wine/zirk --maze-dump ${CMAKE_BINARY_DIR}/wine/zirk_maze_dump test_zirk_exe)
set_tests_properties(windows_zirk_exe PROPERTIES LABELS e2e TIMEOUT 600 RESOURCE_LOCK wine_desktop
  ENVIRONMENT "PYTHONPATH=${CMAKE_CURRENT_LIST_DIR}:${PROJECT_SOURCE_DIR}/tests/e2e;ZIRK_BUILT_EXE=$<TARGET_FILE:zirk>")
# The file system's edges: a test of its own, never at the same time as the
# other: two programs making the run's first windows on two X servers at once
# leave both without a desktop ("Couldn't create window"), and the other's
# screenshot test makes the Pictures folder unwritable for a while.
add_test(NAME windows_zirk_exe_edges
  COMMAND ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/tests/e2e/run_e2e.py
          --zirk ${CMAKE_BINARY_DIR}/wine/zirk --maze-dump ${CMAKE_BINARY_DIR}/wine/zirk_maze_dump test_zirk_exe_edges)
set_tests_properties(windows_zirk_exe_edges PROPERTIES LABELS e2e TIMEOUT 600 RESOURCE_LOCK wine_desktop
  ENVIRONMENT "PYTHONPATH=${CMAKE_CURRENT_LIST_DIR}:${PROJECT_SOURCE_DIR}/tests/e2e;ZIRK_BUILT_EXE=$<TARGET_FILE:zirk>")
