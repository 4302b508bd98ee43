# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when the platform-free code includes a header that belongs to the
# host, a standard header the prelude does not read before it poisons the C
# library's calls, or when the game or the shell includes the machine's host
# side.
#   cmake -DSOURCE_DIR=<tree> [-DPRELUDE=<core_prelude.h>] -P check_core_headers.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT PRELUDE)
  set(PRELUDE ${SOURCE_DIR}/src/services/core_prelude.h)
endif()
file(GLOB_RECURSE core_files
  ${SOURCE_DIR}/src/services/*.cpp ${SOURCE_DIR}/src/services/*.h
  ${SOURCE_DIR}/src/shell/*.cpp ${SOURCE_DIR}/src/shell/*.h
  ${SOURCE_DIR}/src/game/*.cpp ${SOURCE_DIR}/src/game/*.h)
# Printing, files, directories, the clock, threads, processes, signals and
# the host libraries. The prelude reads the C library's headers only to
# poison their calls; every other file is checked, the machine's disk too
# (it reaches the files through the host).
set(platform "SDL[^>\"]*|emscripten[^>\"]*|windows\\.h|chrono|thread|future|condition_variable|cstdio|stdio\\.h|iostream|fstream|filesystem|cstdlib|stdlib\\.h|ctime|time\\.h|csignal|signal\\.h|unistd\\.h|fcntl\\.h|dirent\\.h|pthread\\.h|poll\\.h|termios\\.h|sys/[^>\"]*")
set(exempt "/src/services/core_prelude\\.h$")
# Any other header in angle brackets must be one the prelude reads: a
# standard header read after the poison may meet a poisoned name inside
# itself (<memory> and <sstream> do).
file(STRINGS ${PRELUDE} prelude_lines REGEX "^#include <[^>]+>")
set(prelude_headers "")
foreach(line ${prelude_lines})
  string(REGEX REPLACE "^#include <([^>]+)>.*" "\\1" header "${line}")
  list(APPEND prelude_headers ${header})
endforeach()
if(NOT prelude_headers)
  message(FATAL_ERROR "no standard headers read in ${PRELUDE}")
endif()
# What only a host calls (the picture, key presses, the audio stream) and
# what only the tests look at inside the machine.
set(host_side "#[ \t]*include[ \t]*\"services/machine_(host|probe)\\.h\"")
set(found "")
foreach(file ${core_files})
  if(NOT file MATCHES "${exempt}")
    file(STRINGS ${file} lines REGEX "#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*[<\"](${platform})[>\"]")
        list(APPEND found "${file}: ${line} (a platform header)")
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        if(NOT CMAKE_MATCH_1 IN_LIST prelude_headers)
          list(APPEND found "${file}: ${line} (not read by the prelude first)")
        endif()
      endif()
    endforeach()
  endif()
  if(file MATCHES "/src/(game|shell)/")
    file(STRINGS ${file} lines REGEX "${host_side}")
    foreach(line ${lines})
      list(APPEND found "${file}: ${line} (the host side of the machine)")
    endforeach()
  endif()
endforeach()
if(found)
  # One plain line each: an error message would be wrapped and indented.
  foreach(line ${found})
    message(NOTICE "${line}")
  endforeach()
  list(LENGTH found count)
  message(FATAL_ERROR "${count} platform headers in the game or the machine (above)")
endif()
message(STATUS "no platform headers in ${SOURCE_DIR}/src/{services,shell,game}")
