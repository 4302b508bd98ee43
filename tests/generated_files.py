#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Makes the generated files of the tree again from their sources, into a
build directory, and compares them byte for byte with the committed ones:
the pages data/*.dat from data/*.txt (tools/make_pages.py) and the font
src/services/font_8x16.inc from GNU Unifont (tools/make_font.py).

    tests/generated_files.py OUTPUT_DIR [UNIFONT_HEX]

Exit status 0 when all are current, 1 when one is stale, 77 (skipped) when
Unifont is not installed, or is another version than the one the committed
font was made from (the Debian package's build says which).
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_HEX = pathlib.Path("/usr/share/unifont/unifont.hex")


def named_unifont_version():
    """The Debian package version FONT-LICENSE.md says the font was made from."""
    text = (ROOT / "src" / "services" / "FONT-LICENSE.md").read_text(encoding="utf-8")
    found = re.search(r"package\s+`unifont`\s+\(([^)]+)\)", text)
    return found.group(1) if found else "(not named)"


def installed_unifont_version():
    try:
        result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "unifont"], capture_output=True, text=True)
    except OSError:
        return "(unknown: no dpkg-query)"
    return result.stdout.strip() if result.returncode == 0 else "(not a Debian package here)"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = pathlib.Path(sys.argv[1])
    hex_path = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else DEFAULT_HEX
    out.mkdir(parents=True, exist_ok=True)
    stale = []

    pages = out / "pages"
    subprocess.run([sys.executable, str(ROOT / "tools" / "make_pages.py"), "--out", str(pages)], check=True)
    for source in sorted((ROOT / "data").glob("*.txt")):
        committed = source.with_suffix(".dat")
        made = pages / committed.name
        if not committed.exists() or committed.read_bytes() != made.read_bytes():
            stale.append(f"{committed.relative_to(ROOT)} differs from {made} (run tools/make_pages.py)")

    if not hex_path.exists():
        print(f"{hex_path} not found (Debian package unifont): the font is not checked")
        for line in stale:
            print("stale:", line)
        return 1 if stale else 77
    # Another Unifont changes glyphs: the committed copy stays the font, and
    # only the version it was made from is compared with it. A hex file
    # named on the command line is always compared.
    named, installed = named_unifont_version(), installed_unifont_version()
    if len(sys.argv) == 2 and not installed.startswith("(") and installed != named:
        print(f"unifont {installed} is installed, the committed font was made from unifont {named}: "
              f"the font is not compared, src/services/font_8x16.inc is used as it is")
        for line in stale:
            print("stale:", line)
        return 1 if stale else 77
    font = out / "font_8x16.inc"
    with open(font, "wb") as made:
        subprocess.run([sys.executable, str(ROOT / "tools" / "make_font.py"), str(hex_path)], stdout=made,
                       check=True)
    committed = ROOT / "src" / "services" / "font_8x16.inc"
    if committed.read_bytes() != font.read_bytes():
        stale.append(f"{committed.relative_to(ROOT)} differs from {font}, made from {hex_path}; FONT-LICENSE.md "
                     f"names unifont {named}, installed is {installed}")

    for line in stale:
        print("stale:", line)
    if not stale:
        print("the pages and the font are current")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
