// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_renderer.h"

#include <algorithm>
#include <vector>

#include "services/machine_host.h"

namespace {

struct Renderer {
    SDL_Renderer* renderer = nullptr;
    int largestWidth = 0;  // the largest texture the renderer takes; 0: no limit known
    int largestHeight = 0;
    bool pictureSeen = false;  // the whole picture was uploaded once
    // The picture scaled on the CPU into a texture of the window's size (or
    // the largest a texture may be, of the window's shape): only its
    // changed part is uploaded, and each showing is one copy of it.
    SDL_Texture* output = nullptr;
    int outputWidth = 0;  // the window's size in pixels the texture was made for
    int outputHeight = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    bool outputIntegerScale = false;
    bool outputValid = false;  // holds the whole picture and its bars
    ScaleMap map;
    std::vector<uint32_t> scaled;  // the texture's pixels
    const uint8_t* attributes = nullptr;
    uint32_t colours[kAttributeCount] = {};
    PixelRect outputDue{0, 0, 0, 0};  // uploaded, not yet scaled into the texture
};

Renderer r;

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return PixelRect{left, top, right - left, bottom - top};
}

void DestroyTexture() {
    if (r.output != nullptr) SDL_DestroyTexture(r.output);
    r.output = nullptr;
    r.outputValid = false;
}

// The texture for this window size and scaling, made anew when they change.
// A window larger than the renderer's textures gets the largest of its
// shape, which the copy then stretches; one that cannot be made is tried at
// half the size, down to the picture's own.
bool PrepareOutput(int width, int height, bool integerScale) {
    if (r.output != nullptr && r.outputWidth == width && r.outputHeight == height &&
        r.outputIntegerScale == integerScale)
        return true;
    DestroyTexture();
    double fit = 1.0;
    if (r.largestWidth > 0) fit = std::min(fit, double(r.largestWidth) / width);
    if (r.largestHeight > 0) fit = std::min(fit, double(r.largestHeight) / height);
    int textureWidth = std::max(1, int(width * fit));
    int textureHeight = std::max(1, int(height * fit));
    for (;;) {
        r.output = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     textureWidth, textureHeight);
        if (r.output != nullptr) break;
        if (textureWidth <= kScreenWidth || textureHeight <= kScreenHeight) return false;
        textureWidth /= 2;
        textureHeight /= 2;
    }
    // Copied one to one, the texture needs no filter; stretched, it is
    // filtered linearly.
    SDL_SetTextureScaleMode(r.output, textureWidth == width && textureHeight == height ? SDL_ScaleModeNearest
                                                                                       : SDL_ScaleModeLinear);
    r.outputWidth = width;
    r.outputHeight = height;
    r.textureWidth = textureWidth;
    r.textureHeight = textureHeight;
    r.outputIntegerScale = integerScale;
    r.scaled.assign(size_t(textureWidth) * size_t(textureHeight), 0);
    PrepareScale(r.map, integerScale ? LayoutWholePicture(textureWidth, textureHeight)
                                     : LayoutPicture(textureWidth, textureHeight));
    return true;
}

// Scales what changed since the last showing into the texture.
bool UpdateOutput() {
    if (r.attributes == nullptr) return false;
    const int pitch = r.textureWidth;
    if (!r.outputValid) {
        ScalePicture(r.map, r.attributes, r.colours, PixelRect{0, 0, kScreenWidth, kScreenHeight},
                     r.scaled.data(), pitch);
        FillLetterbox(r.map.layout, r.textureWidth, r.textureHeight, 0xFF000000u, r.scaled.data(), pitch);
        r.outputValid = SDL_UpdateTexture(r.output, nullptr, r.scaled.data(), pitch * 4) == 0;
        r.outputDue = PixelRect{0, 0, 0, 0};
        return r.outputValid;
    }
    if (r.outputDue.width <= 0 || r.outputDue.height <= 0) return true;
    const PixelRect drawn = ScalePicture(r.map, r.attributes, r.colours, r.outputDue, r.scaled.data(), pitch);
    r.outputDue = PixelRect{0, 0, 0, 0};
    if (drawn.width <= 0 || drawn.height <= 0) return true;
    const SDL_Rect rect{drawn.x, drawn.y, drawn.width, drawn.height};
    r.outputValid = SDL_UpdateTexture(r.output, &rect, r.scaled.data() + ptrdiff_t(drawn.y) * pitch + drawn.x,
                                      pitch * 4) == 0;
    return r.outputValid;
}

}  // namespace

bool OpenRenderer(SDL_Window* window) {
    r.renderer = SDL_CreateRenderer(window, -1, 0);
    if (r.renderer == nullptr) r.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (r.renderer == nullptr) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r.renderer, &info) == 0) {
        r.largestWidth = info.max_texture_width;
        r.largestHeight = info.max_texture_height;
    }
    r.pictureSeen = false;
    return true;
}

void CloseRenderer() {
    DestroyTexture();
    if (r.renderer != nullptr) SDL_DestroyRenderer(r.renderer);
    r.renderer = nullptr;
}

void RendererUpload(const uint8_t* attributes, const uint32_t colours[16], const PixelRect& changed) {
    if (r.renderer == nullptr || changed.width <= 0 || changed.height <= 0) return;
    r.attributes = attributes;
    if (!std::equal(colours, colours + kAttributeCount, r.colours)) {
        std::copy(colours, colours + kAttributeCount, r.colours);
        r.outputValid = false;
    }
    r.outputDue = Union(r.outputDue, changed);
    if (changed.width == kScreenWidth && changed.height == kScreenHeight) r.pictureSeen = true;
}

void RendererPresent(bool integerScale) {
    int outputWidth = 0;
    int outputHeight = 0;
    if (r.renderer == nullptr || SDL_GetRendererOutputSize(r.renderer, &outputWidth, &outputHeight) != 0)
        return;
    if (!PrepareOutput(outputWidth, outputHeight, integerScale)) return;
    // A texture that failed to take the pixels is filled whole at the next
    // showing.
    if (!UpdateOutput()) return;
    SDL_RenderCopy(r.renderer, r.output, nullptr, nullptr);
    SDL_RenderPresent(r.renderer);
}

void RendererTexturesLost(bool deviceLost) {
    // A streaming texture keeps its pixels when only the targets are reset.
    if (deviceLost) DestroyTexture();  // made again, and filled whole, when next shown
}

bool RendererNeedsWholePicture() { return r.renderer != nullptr && !r.pictureSeen; }
