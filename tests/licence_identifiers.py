#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Every source file of the tree names its licence in an SPDX line.

Source files are the C++, CMake, Python, JavaScript, HTML and shell files,
found by name or by a shell's #! line. Data whose bytes are their content
(the pages, the fuzz corpus, pictures) is exempt.
"""
import os
import subprocess
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".inc", ".cmake", ".py", ".js", ".html", ".css", ".sh")
SOURCE_NAMES = ("CMakeLists.txt",)
EXEMPT_DIRS = ("fuzz/corpus/",)


def tracked_files(root):
    try:
        listing = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True,
                                 capture_output=True).stdout
        return [name for name in listing.decode().split("\0") if name]
    except (OSError, subprocess.CalledProcessError):
        # No git (an unpacked source tarball): the tree minus build folders.
        names = []
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [d for d in subfolders if not d.startswith(("build", "."))]
            names += [os.path.relpath(os.path.join(folder, f), root) for f in files]
        return names


def is_source(root, name):
    if name.startswith(EXEMPT_DIRS):
        return False
    if name.endswith(SOURCE_SUFFIXES) or os.path.basename(name) in SOURCE_NAMES:
        return True
    try:
        with open(os.path.join(root, name), "rb") as file:
            return file.read(2) == b"#!"
    except OSError:
        return False


def main():
    root = sys.argv[1]
    missing = []
    for name in tracked_files(root):
        path = os.path.join(root, name)
        if not os.path.isfile(path) or not is_source(root, name):
            continue
        with open(path, "rb") as file:
            if b"SPDX-License-Identifier:" not in file.read(4096):
                missing.append(name)
    for name in sorted(missing):
        print(f"no SPDX-License-Identifier line: {name}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
