# SPDX-License-Identifier: GPL-2.0-or-later
# Writes a script file as a JavaScript string: var zirkSpeakerSource = `...`.
file(READ ${INPUT} text)
string(FIND "${text}" "`" backtick)
string(FIND "${text}" "\${" substitution)
string(FIND "${text}" "\\" backslash)
if(NOT backtick EQUAL -1 OR NOT substitution EQUAL -1 OR NOT backslash EQUAL -1)
  message(FATAL_ERROR "${INPUT} must not hold a backtick, a backslash or a \${: it goes into a template string")
endif()
file(WRITE ${OUTPUT} "// Generated from ${INPUT}.\nvar zirkSpeakerSource = `${text}`;\n")
