# SPDX-License-Identifier: GPL-2.0-or-later
"""The page with its script inline and the module inside the script: one
file that plays when opened from disk.

    web_single_page.py PAGE SCRIPT MODULE OUTPUT

The script names its module once, as "zirk.wasm"; here it gets the module
itself, as a data URL, which the script fetches like any other.
"""
import base64
import sys

page_path, script_path, module_path, output_path = sys.argv[1:]
with open(page_path, encoding="utf-8") as file:
    page = file.read()
with open(script_path, encoding="utf-8") as file:
    script = file.read()
with open(module_path, "rb") as file:
    module = base64.b64encode(file.read()).decode("ascii")
name = '"zirk.wasm"'
if script.count(name) != 1:
    sys.exit(f"{script_path} names {name} {script.count(name)} times, not once")
script = script.replace(name, f'"data:application/wasm;base64,{module}"')
tag = '<script src="zirk.js"></script>'
if page.count(tag) != 1:
    sys.exit(f"{page_path} has no single {tag}")
# The script must not end its own element.
script = script.replace("</script", "<\\/script")
with open(output_path, "w", encoding="utf-8") as file:
    file.write(page.replace(tag, f"<script>\n{script}\n</script>"))
