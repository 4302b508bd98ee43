#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes a Windows .ico from PNG files: each picture kept as the PNG it is,
which Windows reads from Vista on. Usage: make_ico.py OUT.ico IN.png..."""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make_ico.py: {name} is no PNG")
    return struct.unpack(">II", data[16:24])


def main(out, inputs):
    pictures = []
    for name in inputs:
        with open(name, "rb") as f:
            data = f.read()
        width, height = png_size(data, name)
        if width > 256 or height > 256:
            sys.exit(f"make_ico.py: {name} is larger than 256 x 256")
        pictures.append((width, height, data))
    pictures.sort(key=lambda p: p[0])
    offset = 6 + 16 * len(pictures)
    directory = b""
    for width, height, data in pictures:
        # 0 stands for 256; 32 bits a pixel, no palette.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(pictures)) + directory)
        for _, _, data in pictures:
            f.write(data)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
