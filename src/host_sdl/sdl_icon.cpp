// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_icon.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace {

// The committed 64 x 64 icon, as CMake writes it into the build tree.
constexpr uint8_t kIconPng[] = {
#include "window_icon_png.inc"
};

}  // namespace

void SetDesktopWindowClass() {
    // The last argument, 0, tells SDL_setenv not to overwrite a variable that is already in the
    // environment.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", kDesktopEntryId, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopEntryId, 0);
}

bool DecodePngRgba(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    png_image image;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    // The format must be set before PNG_IMAGE_SIZE, which works from it: four bytes a pixel, so a
    // 64 x 64 picture takes 16384 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means rows packed without gaps. On failure the caller gets an empty
    // vector, and width and height stay untouched.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        rgba.clear();
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

bool SetGameWindowIcon(SDL_Window* window) {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (!DecodePngRgba(kIconPng, sizeof kIconPng, rgba, width, height)) return false;
    // SDL copies the pixels into the window's icon property.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    SDL_SetWindowIcon(window, surface);
    // The surface only borrowed the pixels, so rgba has to outlive it; freeing the surface leaves
    // the vector's memory alone.
    SDL_FreeSurface(surface);
    return true;
}
