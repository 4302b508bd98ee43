# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when the platform-free code includes a header that belongs to the
# host, or when the game or the shell includes the machine's host side.
file(GLOB_RECURSE core_files
  ${SOURCE_DIR}/src/services/*.cpp ${SOURCE_DIR}/src/services/*.h
  ${SOURCE_DIR}/src/shell/*.cpp ${SOURCE_DIR}/src/shell/*.h
  ${SOURCE_DIR}/src/game/*.cpp ${SOURCE_DIR}/src/game/*.h)
set(forbidden "#[ \t]*include[ \t]*[<\"](SDL[^>\"]*|chrono|thread|cstdio|stdio\\.h|iostream)[>\"]")
# What only a host calls: the picture, key presses, the audio stream.
set(host_side "#[ \t]*include[ \t]*\"services/machine_host\\.h\"")
set(found "")
foreach(file ${core_files})
  file(STRINGS ${file} lines REGEX "${forbidden}")
  foreach(line ${lines})
    list(APPEND found "${file}: ${line}")
  endforeach()
  if(file MATCHES "/src/(game|shell)/")
    file(STRINGS ${file} lines REGEX "${host_side}")
    foreach(line ${lines})
      list(APPEND found "${file}: ${line} (the host side of the machine)")
    endforeach()
  endif()
endforeach()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "platform headers in the game or the machine:\n${found}")
endif()
message(STATUS "no platform headers in ${SOURCE_DIR}/src/{services,shell,game}")
