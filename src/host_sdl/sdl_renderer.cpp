// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_renderer.h"

#include <algorithm>
#include <vector>

#include "services/machine_host.h"

namespace {

struct Renderer {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;  // the picture as shown, 640 x 480
    SDL_ScaleMode pictureScaleMode = SDL_ScaleModeNearest;
    SDL_Texture* enlarged = nullptr;  // the picture at a whole multiple, for the sharp scale
    int enlargedMultiple = 0;
    bool enlargedValid = false;         // holds the whole picture as uploaded
    PixelRect enlargedDue{0, 0, 0, 0};  // uploaded, not yet enlarged
    int largestMultiple = 1;            // the largest multiple a texture may have here
    bool targetsSupported = false;
    bool pictureValid = false;  // the picture texture holds the whole picture
    std::vector<uint32_t> texels;
    // The picture scaled on the CPU into a texture of the window's size,
    // where one can be made: only its changed part is uploaded, and each
    // showing is one copy without scaling.
    SDL_Texture* output = nullptr;
    int outputWidth = 0;
    int outputHeight = 0;
    bool outputIntegerScale = false;
    bool outputValid = false;   // holds the whole picture and its bars
    bool outputFailed = false;  // no such texture here: the textures above scale instead
    ScaleMap map;
    std::vector<uint32_t> scaled;  // the output's pixels
    const uint8_t* attributes = nullptr;
    uint32_t colours[kAttributeCount] = {};
    PixelRect outputDue{0, 0, 0, 0};  // uploaded, not yet scaled into the output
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

bool CreatePictureTexture() {
    r.picture = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  kScreenWidth, kScreenHeight);
    if (r.picture == nullptr) return false;
    r.pictureScaleMode = SDL_ScaleModeNearest;
    SDL_SetTextureScaleMode(r.picture, r.pictureScaleMode);
    r.pictureValid = false;
    return true;
}

void DestroyTextures() {
    if (r.output != nullptr) SDL_DestroyTexture(r.output);
    r.output = nullptr;
    r.outputValid = false;
    if (r.enlarged != nullptr) SDL_DestroyTexture(r.enlarged);
    if (r.picture != nullptr) SDL_DestroyTexture(r.picture);
    r.enlarged = nullptr;
    r.enlargedMultiple = 0;
    r.enlargedValid = false;
    r.picture = nullptr;
    r.pictureValid = false;
}

void SetPictureScaleMode(SDL_ScaleMode mode) {
    if (r.pictureScaleMode == mode) return;
    r.pictureScaleMode = mode;
    SDL_SetTextureScaleMode(r.picture, mode);
}

// The render target for the sharp scale, made anew when the multiple changes.
bool PrepareEnlarged(int multiple) {
    if (!r.targetsSupported) return false;
    if (r.enlarged != nullptr && r.enlargedMultiple == multiple) return true;
    if (r.enlarged != nullptr) SDL_DestroyTexture(r.enlarged);
    r.enlarged = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   kScreenWidth * multiple, kScreenHeight * multiple);
    r.enlargedMultiple = r.enlarged != nullptr ? multiple : 0;
    r.enlargedValid = false;
    if (r.enlarged == nullptr) return false;
    SDL_SetTextureScaleMode(r.enlarged, SDL_ScaleModeLinear);
    return true;
}

// Enlarges what was uploaded since the last showing (all of it after the
// target was made or lost).
bool UpdateEnlarged() {
    PixelRect due = r.enlargedDue;
    if (!r.enlargedValid) due = PixelRect{0, 0, kScreenWidth, kScreenHeight};
    if (due.width <= 0 || due.height <= 0) return true;
    const int m = r.enlargedMultiple;
    const SDL_Rect source{due.x, due.y, due.width, due.height};
    const SDL_Rect target{due.x * m, due.y * m, due.width * m, due.height * m};
    SetPictureScaleMode(SDL_ScaleModeNearest);
    const bool done = SDL_SetRenderTarget(r.renderer, r.enlarged) == 0 &&
                      SDL_RenderCopy(r.renderer, r.picture, &source, &target) == 0;
    SDL_SetRenderTarget(r.renderer, nullptr);
    r.enlargedValid = done;
    if (done) r.enlargedDue = PixelRect{0, 0, 0, 0};
    return done;
}

// The output texture for this size and scaling, made anew when they change.
bool PrepareOutput(int width, int height, bool integerScale) {
    if (r.outputFailed) return false;
    if (r.output != nullptr && r.outputWidth == width && r.outputHeight == height &&
        r.outputIntegerScale == integerScale)
        return true;
    if (r.output != nullptr) SDL_DestroyTexture(r.output);
    r.output =
        SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    r.outputValid = false;
    if (r.output == nullptr) {
        r.outputFailed = true;
        r.scaled = std::vector<uint32_t>();
        return false;
    }
    r.outputWidth = width;
    r.outputHeight = height;
    r.outputIntegerScale = integerScale;
    r.scaled.assign(size_t(width) * size_t(height), 0);
    PrepareScale(r.map, integerScale ? LayoutWholePicture(width, height) : LayoutPicture(width, height));
    return true;
}

// Scales what changed since the last showing into the output texture.
bool UpdateOutput() {
    if (r.attributes == nullptr) return false;
    const int pitch = r.outputWidth;
    if (!r.outputValid) {
        ScalePicture(r.map, r.attributes, r.colours, PixelRect{0, 0, kScreenWidth, kScreenHeight},
                     r.scaled.data(), pitch);
        FillLetterbox(r.map.layout, r.outputWidth, r.outputHeight, 0xFF000000u, r.scaled.data(), pitch);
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
    if (r.renderer == nullptr || !CreatePictureTexture()) {
        CloseRenderer();
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r.renderer, &info) == 0) {
        r.targetsSupported = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        int largest = 64;
        if (info.max_texture_width > 0) largest = std::min(largest, info.max_texture_width / kScreenWidth);
        if (info.max_texture_height > 0) largest = std::min(largest, info.max_texture_height / kScreenHeight);
        r.largestMultiple = std::max(1, largest);
    }
    return true;
}

void CloseRenderer() {
    DestroyTextures();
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
    if (!r.outputFailed) {
        // The picture texture is only for the scaling on the graphics card.
        if (changed.width == kScreenWidth && changed.height == kScreenHeight) r.pictureValid = true;
        return;
    }
    if (r.picture == nullptr && !CreatePictureTexture()) return;
    r.texels.resize(size_t(changed.width) * size_t(changed.height));
    for (int y = 0; y < changed.height; ++y) {
        const uint8_t* source = attributes + (changed.y + y) * kScreenWidth + changed.x;
        uint32_t* row = r.texels.data() + size_t(y) * size_t(changed.width);
        for (int x = 0; x < changed.width; ++x) row[x] = colours[source[x] & (kAttributeCount - 1)];
    }
    const SDL_Rect rect{changed.x, changed.y, changed.width, changed.height};
    if (SDL_UpdateTexture(r.picture, &rect, r.texels.data(), changed.width * 4) != 0) {
        r.pictureValid = false;  // uploaded whole at the next showing
        return;
    }
    const bool whole = changed.width == kScreenWidth && changed.height == kScreenHeight;
    if (whole) r.pictureValid = true;
    r.enlargedDue = Union(r.enlargedDue, changed);
}

void RendererPresent(bool integerScale) {
    int outputWidth = 0;
    int outputHeight = 0;
    if (r.renderer == nullptr || SDL_GetRendererOutputSize(r.renderer, &outputWidth, &outputHeight) != 0)
        return;
    if (PrepareOutput(outputWidth, outputHeight, integerScale)) {
        if (UpdateOutput()) {
            SDL_RenderCopy(r.renderer, r.output, nullptr, nullptr);
            SDL_RenderPresent(r.renderer);
            return;
        }
        // The textures below take over, from the whole picture at the next
        // showing.
        SDL_DestroyTexture(r.output);
        r.output = nullptr;
        r.outputFailed = true;
        r.pictureValid = false;
        return;
    }
    const PictureLayout layout = integerScale ? LayoutWholePicture(outputWidth, outputHeight)
                                              : LayoutPicture(outputWidth, outputHeight);
    const SDL_Rect destination{layout.x, layout.y, layout.width, layout.height};
    const int multiple = std::min(layout.nearestMultiple, r.largestMultiple);

    const bool enlarged =
        layout.linearToDestination && multiple > 1 && PrepareEnlarged(multiple) && UpdateEnlarged();
    SDL_SetRenderDrawColor(r.renderer, 0, 0, 0, 255);
    SDL_RenderClear(r.renderer);
    if (layout.width > 0) {
        if (enlarged) {
            SDL_RenderCopy(r.renderer, r.enlarged, nullptr, &destination);
        } else {
            // Whole multiples by nearest neighbour; below the picture's own
            // size (or without render targets) linear, so no rows drop out.
            SetPictureScaleMode(layout.linearToDestination ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_RenderCopy(r.renderer, r.picture, nullptr, &destination);
        }
    }
    SDL_RenderPresent(r.renderer);
}

void RendererTexturesLost(bool deviceLost) {
    if (deviceLost) {
        DestroyTextures();  // made again, and the picture uploaded again, when next shown
    } else {
        r.enlargedValid = false;  // the target's content is gone
    }
}

bool RendererNeedsWholePicture() { return r.renderer != nullptr && !r.pictureValid; }
