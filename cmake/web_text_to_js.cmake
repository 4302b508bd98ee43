# SPDX-License-Identifier: GPL-2.0-or-later
# Writes a script file as a JavaScript string: var zirkSpeakerSource = `...`,
# without its comments and indentation (it is downloaded with the page).
file(STRINGS ${INPUT} lines)
set(text "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ +" "" line "${line}")
  string(REGEX REPLACE " *//.*$" "" line "${line}")
  if(NOT line STREQUAL "")
    string(APPEND text "${line}\n")
  endif()
endforeach()
string(FIND "${text}" "`" backtick)
string(FIND "${text}" "\${" substitution)
string(FIND "${text}" "\\" backslash)
if(NOT backtick EQUAL -1 OR NOT substitution EQUAL -1 OR NOT backslash EQUAL -1)
  message(FATAL_ERROR "${INPUT} must not hold a backtick, a backslash or a \${: it goes into a template string")
endif()
file(WRITE ${OUTPUT} "// Generated from ${INPUT}.\nvar zirkSpeakerSource = `${text}`;\n")
