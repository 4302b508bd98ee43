# SPDX-License-Identifier: GPL-2.0-or-later
# Runs the core header check over a small tree with one fault of each kind
# beside files that are allowed, and wants exactly the faults named.
#   cmake -DCHECK=<check_core_headers.cmake> -DPRELUDE=<core_prelude.h> -P check_finds_platform_headers.cmake
cmake_minimum_required(VERSION 3.20)
set(tree ${CMAKE_CURRENT_LIST_DIR}/platform_tree)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DPRELUDE=${PRELUDE} -P ${CHECK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with platform headers:\n${out}")
endif()
set(expected
  "services/disk.cpp: #include <dirent.h> (a platform header)"
  "game/saves_the_score.cpp: #include <fcntl.h> (a platform header)"
  "game/saves_the_score.cpp: #include <sstream> (not read by the prelude first)"
  "game/saves_the_score.h: #include <chrono> (a platform header)"
  "game/saves_the_score.cpp: #include \"services/machine_probe.h\" (the host side of the machine)"
  "shell/shows_the_picture.cpp: #include \"services/machine_host.h\" (the host side of the machine)"
  "shell/shows_the_picture.cpp: #include \"SDL.h\" (a platform header)")
foreach(line ${expected})
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name ${line}:\n${out}")
  endif()
endforeach()
# Seven faults (the machine's disk is checked as every core file is), and
# nothing said of the machine's own use of its host side.
string(REGEX MATCHALL "platform_tree/src/[^:]*:" named "${out}")
list(LENGTH named count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "the check named ${count} lines, not ${wanted}:\n${out}")
endif()
