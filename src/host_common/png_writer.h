// SPDX-License-Identifier: GPL-2.0-or-later
// Writes a picture of palette indices as an indexed PNG file: the screen's
// 640 x 480 pixels with its 16 colours, for a failed test's artefact or a
// screenshot. The hosts share it; the machine knows nothing of files.
#pragma once

#include <cstdint>
#include <string>

struct PngColour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// indices: width * height bytes, row by row from the top, each below
// paletteSize (1..256). Up to 16 colours give 4 bits per pixel, more 8.
// Empty on success, else what went wrong (the file may then be partial).
std::string WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* indices,
                            const PngColour* palette, int paletteSize);
