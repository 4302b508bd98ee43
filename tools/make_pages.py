#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Turns the page sources data/*.txt (UTF-8) into the page files data/*.dat
(code page 437, CR LF), checking that each page fits the 80 x 30 screen
without scrolling: at most 28 lines of at most 80 characters.

    tools/make_pages.py            write the .dat files
    tools/make_pages.py --check    only compare; fails when a .dat is stale
    tools/make_pages.py --out DIR  write the .dat files into DIR instead
"""
import argparse
import pathlib
import sys

MAX_LINES = 28
MAX_COLUMNS = 80
DATA = pathlib.Path(__file__).resolve().parent.parent / "data"


def page_bytes(source: pathlib.Path) -> bytes:
    lines = source.read_text(encoding="utf-8").splitlines()
    if len(lines) > MAX_LINES:
        sys.exit(f"{source}: {len(lines)} lines, at most {MAX_LINES} fit")
    out = []
    for number, line in enumerate(lines, 1):
        line = line.rstrip()
        if len(line) > MAX_COLUMNS:
            sys.exit(f"{source}:{number}: {len(line)} characters, at most {MAX_COLUMNS} fit")
        if any(ord(c) < 32 or ord(c) == 127 for c in line):
            sys.exit(f"{source}:{number}: control character")
        try:
            out.append(line.encode("cp437"))
        except UnicodeEncodeError as error:
            sys.exit(f"{source}:{number}: not in code page 437: {error.object[error.start]!r}")
    return b"".join(line + b"\r\n" for line in out)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="only compare with the .dat files in data/")
    parser.add_argument("--out", type=pathlib.Path, help="write the .dat files into this directory")
    arguments = parser.parse_args()
    stale = []
    for source in sorted(DATA.glob("*.txt")):
        target = source.with_suffix(".dat")
        if arguments.out:
            arguments.out.mkdir(parents=True, exist_ok=True)
            target = arguments.out / target.name
        wanted = page_bytes(source)
        if arguments.check:
            if not target.exists() or target.read_bytes() != wanted:
                stale.append(target.name)
        else:
            target.write_bytes(wanted)
    if stale:
        print("stale page files:", ", ".join(stale), "(run tools/make_pages.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
