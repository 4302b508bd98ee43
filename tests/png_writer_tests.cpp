// SPDX-License-Identifier: GPL-2.0-or-later
// The indexed-PNG writer, read back with libpng's own reader.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "host_common/png_writer.h"
#include "services/machine.h"
#include "services/machine_host.h"

namespace {

// Each round trip builds a picture as one index per pixel plus a palette, has the writer store it
// as a PNG in the test's temporary directory, decodes that file with libpng into a ReadPicture,
// and compares size, depth, palette and indices with the source. The writing calls return an empty
// string on success and some text on failure, so the tests compare the result with "". A file that
// reads back is deleted before the comparisons, so a mismatch leaves nothing behind.
struct ReadPicture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<PngColour> palette;
    std::vector<uint8_t> indices;  // one byte per pixel
};

// Everything that may be jumped over by libpng's error return lives in the
// caller's object or in plain locals.
bool ReadIndexedPng(const char* path, ReadPicture& out) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    // With null handlers libpng uses its default error routine, which jumps to the setjmp point
    // below.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Returns 0 when first passed; a later libpng error comes back here with a nonzero value.
    // file, png and info are set before this point, so they can still be released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    out.colourType = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int colourCount = 0;
    // The colours belong to libpng's structures, so they are copied out before those are
    // destroyed. Without a palette chunk the count stays 0.
    png_get_PLTE(png, info, &colours, &colourCount);
    for (int i = 0; i < colourCount; ++i)
        out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    // Must precede the row reads: at depth 4 a row of 7 pixels would otherwise arrive as 4 packed
    // bytes. bitDepth was taken earlier and keeps the file's value.
    png_set_packing(png);  // one byte per index, whatever the depth
    out.indices.resize(size_t(out.width) * out.height);
    for (png_uint_32 y = 0; y < out.height; ++y)
        png_read_row(png, &out.indices[size_t(y) * out.width], nullptr);
    // Reads on to the end chunk, so a file cut off after the pixels also fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

std::string ScratchPath(const std::string& name) {
    return (std::filesystem::path(testing::TempDir()) / ("zirk_png_" + name + ".png")).string();
}

bool SameColour(const PngColour& a, const PngColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

struct PictureCase {
    const char* name;
    int width;
    int height;
    int paletteSize;
    int bitDepth;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes.
void PrintTo(const PictureCase& picture, std::ostream* out) { *out << picture.name; }

class PngWriterRoundTrip : public testing::TestWithParam<PictureCase> {};

TEST_P(PngWriterRoundTrip, ReadsBackToTheSameIndicesAndPalette) {
    const PictureCase& picture = GetParam();
    std::vector<PngColour> palette;
    // The products wrap at 256 (entry 7 has red 259 - 256 = 3), but green 255 - i keeps up to 256
    // entries distinct.
    for (int i = 0; i < picture.paletteSize; ++i) {
        palette.push_back(
            {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 11)});
    }
    std::vector<uint8_t> indices;
    // The remainder keeps each index inside the palette: with 16 colours, x = 6, y = 2 gives 48 %
    // 16 = 0.
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            indices.push_back(static_cast<uint8_t>((x * 7 + y * 3) % picture.paletteSize));
    }
    const std::string path = ScratchPath(picture.name);
    ASSERT_EQ(WriteIndexedPng(path, picture.width, picture.height, indices.data(), palette.data(),
                              picture.paletteSize),
              "");

    ReadPicture read;
    ASSERT_TRUE(ReadIndexedPng(path.c_str(), read));
    std::filesystem::remove(path);
    EXPECT_EQ(read.width, png_uint_32(picture.width));
    EXPECT_EQ(read.height, png_uint_32(picture.height));
    EXPECT_EQ(read.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(read.bitDepth, picture.bitDepth);
    // Stops here on a mismatch, since the loop indexes both palettes.
    ASSERT_EQ(read.palette.size(), palette.size());
    for (size_t i = 0; i < palette.size(); ++i)
        EXPECT_TRUE(SameColour(read.palette[i], palette[i])) << "entry " << i;
    EXPECT_EQ(read.indices, indices);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriterRoundTrip,
                         testing::Values(PictureCase{"screen", kScreenWidth, kScreenHeight, 16, 4},
                                         // An odd width leaves half a byte at the end of each row.
                                         PictureCase{"odd_width", 7, 3, 16, 4},
                                         PictureCase{"wide_palette", 33, 5, 256, 8}),
                         [](const testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

TEST(PngWriter, RefusesAnIndexBeyondThePaletteAndReportsAnUnwritablePath) {
    const PngColour palette[2] = {{0, 0, 0}, {255, 255, 255}};
    // Two colours allow indices 0 and 1, so the 2 is out of range.
    const uint8_t indices[4] = {0, 1, 2, 1};
    EXPECT_NE(WriteIndexedPng(ScratchPath("beyond"), 2, 2, indices, palette, 2), "");
    const uint8_t valid[4] = {0, 1, 1, 0};
    EXPECT_NE(WriteIndexedPng("/nonexistent-directory/picture.png", 2, 2, valid, palette, 2), "");
}

// The headless host's picture: the screen's attributes and the palette as
// shown, a changed entry included.
TEST(PngWriter, HeadlessPictureIsTheScreenAsShown) {
    HeadlessReset();
    SetGraphicsMode();
    // Red 63, green 32, blue 1, unlike the standard entry 3, so a writer using the default palette
    // would fail.
    SetPaletteColour(3, 63 + 256 * 32 + 65536 * 1);
    for (int y = 0; y < kScreenHeight; y += 5) {
        for (int x = 0; x < kScreenWidth; x += 3)
            SetPixel(x, y, static_cast<uint8_t>((x + y) % kAttributeCount));
    }
    const std::string path = ScratchPath("headless");
    ASSERT_EQ(HeadlessWritePng(path), "");
    ReadPicture read;
    ASSERT_TRUE(ReadIndexedPng(path.c_str(), read));
    std::filesystem::remove(path);
    ASSERT_EQ(read.palette.size(), size_t(kAttributeCount));
    for (int i = 0; i < kAttributeCount; ++i) {
        const PngColour& entry = read.palette[size_t(i)];
        EXPECT_EQ(uint32_t(entry.red) << 16 | uint32_t(entry.green) << 8 | entry.blue,
                  PaletteEntryRgb(ScreenPalette()[i]))
            << "entry " << i;
    }
    // Both sides hold one byte per pixel, row after row, so one comparison covers length and
    // content.
    const std::vector<uint8_t> screen(ScreenPixels(), ScreenPixels() + kScreenWidth * kScreenHeight);
    EXPECT_EQ(read.indices, screen);
}

}  // namespace
