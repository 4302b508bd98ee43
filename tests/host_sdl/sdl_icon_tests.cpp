// SPDX-License-Identifier: GPL-2.0-or-later
// The window's icon and class.
#include "host_sdl/sdl_icon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A file that cannot be opened gives an empty vector: the stream iterator then equals the end
// iterator at once. Callers must check for that.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(DecodePngRgba, DecodesTheCommittedIconsAndRefusesBrokenOnes) {
    for (const int size : {16, 64, 256}) {
        const std::string side = std::to_string(size);
        const std::vector<uint8_t> png = ReadFile(std::string(ZIRK_SOURCE_DIR) + "/data/icons/hicolor/" +
                                                  side + "x" + side + "/apps/io.github.zirk.Zirk.png");
        // Stops here when the icon is missing, so that a wrong path does not look like a decoder
        // failure.
        ASSERT_FALSE(png.empty()) << side;
        std::vector<uint8_t> rgba;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(DecodePngRgba(png.data(), png.size(), rgba, width, height)) << side;
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        // Four bytes a pixel, so 1024 for the 16 x 16 icon. Fatal, since the loop below reads up
        // to rgba[i + 3].
        ASSERT_EQ(rgba.size(), static_cast<size_t>(size * size * 4));
        // An icon, not a blank: some pixels opaque, and more than one colour among them.
        int opaque = 0;
        bool coloursDiffer = false;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i + 3] != 255) continue;
            ++opaque;
            coloursDiffer =
                coloursDiffer || rgba[i] != rgba[0] || rgba[i + 1] != rgba[1] || rgba[i + 2] != rgba[2];
        }
        // More than a quarter of the pixels: at size 16, at least 65 of 256.
        EXPECT_GT(opaque, size * size / 4) << side;
        EXPECT_TRUE(coloursDiffer) << side;

        // Cut short, or not a PNG at all.
        EXPECT_FALSE(DecodePngRgba(png.data(), png.size() / 2, rgba, width, height)) << side;
        std::vector<uint8_t> garbage = png;
        // Byte 1 is the P of the PNG signature; the rest of the file stays whole, so the refusal
        // comes from the signature.
        garbage[1] = 'X';
        EXPECT_FALSE(DecodePngRgba(garbage.data(), garbage.size(), rgba, width, height)) << side;
    }
}

TEST(SetGameWindowIcon, TheBuiltInIconDecodes) {
    // Must come before SDL_Init, which picks the video driver; the dummy one needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("icon", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_TRUE(SetGameWindowIcon(window));
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// One variable starts unset and the other already set, so a single call shows both the filling in
// and the leaving alone.
TEST(SetDesktopWindowClass, NamesTheDesktopEntryUnlessTheUserDid) {
    unsetenv("SDL_VIDEO_X11_WMCLASS");
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "mine", 1);
    SetDesktopWindowClass();
    EXPECT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "io.github.zirk.Zirk");
    EXPECT_STREQ(std::getenv("SDL_VIDEO_WAYLAND_WMCLASS"), "mine");
    // The environment belongs to the whole process, so both are removed for the tests that run
    // after this one.
    unsetenv("SDL_VIDEO_X11_WMCLASS");
    unsetenv("SDL_VIDEO_WAYLAND_WMCLASS");
}

}  // namespace
