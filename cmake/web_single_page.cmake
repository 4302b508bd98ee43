# SPDX-License-Identifier: GPL-2.0-or-later
# The page with its script inline: one file that plays when opened from disk.
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
# The script must not end its own element.
string(REPLACE "</script" "<\\/script" script "${script}")
set(tag "<script src=\"zirk.js\"></script>")
string(FIND "${page}" "${tag}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no ${tag}")
endif()
string(REPLACE "${tag}" "<script>\n${script}\n</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
