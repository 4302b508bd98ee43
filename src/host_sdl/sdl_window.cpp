// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "host_sdl/host_trace.h"
#include "host_sdl/sdl_layout.h"
#include "host_sdl/sdl_video_start.h"
#include "services/host.h"
#include "services/machine_host.h"

namespace {

constexpr int kPixelCount = kScreenWidth * kScreenHeight;
// After a window change the picture is shown on this many polls in a row:
// OpenGL and software drivers under X11 may put out the first frame or two
// after a resize with the buffer of the old size.
constexpr int kRedrawsAfterWindowChange = 3;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;  // the picture as shown, 640 x 480
    SDL_ScaleMode pictureScaleMode = SDL_ScaleModeNearest;
    SDL_Texture* enlarged = nullptr;  // the picture at a whole multiple, for the sharp scale
    int enlargedMultiple = 0;
    int largestMultiple = 1;  // the largest multiple a texture may have here
    bool targetsSupported = false;
    int redrawCount = 0;        // showings due although the picture did not change
    bool pictureValid = false;  // the picture texture holds shownPixels in shownPalette
    uint8_t shownPixels[kPixelCount] = {};
    PaletteEntry shownPalette[kAttributeCount] = {};
};

Window display;

void Report(const std::string& line) { HostReportLine(line); }

bool CreatePictureTexture() {
    display.picture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (display.picture == nullptr) return false;
    display.pictureScaleMode = SDL_ScaleModeNearest;
    SDL_SetTextureScaleMode(display.picture, display.pictureScaleMode);
    display.pictureValid = false;
    return true;
}

void DestroyTextures() {
    if (display.enlarged != nullptr) SDL_DestroyTexture(display.enlarged);
    if (display.picture != nullptr) SDL_DestroyTexture(display.picture);
    display.enlarged = nullptr;
    display.enlargedMultiple = 0;
    display.picture = nullptr;
    display.pictureValid = false;
}

// The window's starting place: the largest whole multiple of the picture
// that fits the desktop, centred in its usable area. Sizes are in screen
// coordinates, pixelsPerPoint real pixels to each.
SDL_Rect StartingPlace(int displayIndex, double pixelsPerPoint) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(displayIndex, &usable) != 0) {
        return SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight};
    }
    const int multiple = InitialWindowMultiple(usable.w, usable.h, pixelsPerPoint);
    const int width = static_cast<int>(std::lround(kScreenWidth * multiple / pixelsPerPoint));
    const int height = static_cast<int>(std::lround(kScreenHeight * multiple / pixelsPerPoint));
    return SDL_Rect{usable.x + std::max(0, (usable.w - width) / 2),
                    usable.y + std::max(0, (usable.h - height) / 2), width, height};
}

// Real pixels per screen coordinate, known only once the window exists.
double PixelsPerPoint() {
    int pixelWidth = 0;
    int pixelHeight = 0;
    int pointWidth = 0;
    int pointHeight = 0;
    SDL_GetRendererOutputSize(display.renderer, &pixelWidth, &pixelHeight);
    SDL_GetWindowSize(display.window, &pointWidth, &pointHeight);
    return (pointWidth > 0 && pixelWidth > 0) ? double(pixelWidth) / pointWidth : 1.0;
}

// A window is created at its final size where screen coordinates are
// pixels (X11, Windows): some drivers show the first frames after a resize
// with the old buffer. Only a scaled desktop needs the size put right.
void MatchWindowToPixelScale() {
    const double pixelsPerPoint = PixelsPerPoint();
    if (std::abs(pixelsPerPoint - 1.0) < 0.01) return;
    const int displayIndex = std::max(0, SDL_GetWindowDisplayIndex(display.window));
    const SDL_Rect place = StartingPlace(displayIndex, pixelsPerPoint);
    SDL_SetWindowSize(display.window, place.w, place.h);
    SDL_SetWindowPosition(display.window, place.x, place.y);
}

// Converts the machine's attributes through its palette into the texture,
// unless they are what the texture already shows.
bool UploadPicture() {
    const uint8_t* pixels = ScreenPixels();
    const PaletteEntry* palette = ScreenPalette();
    if (display.pictureValid && std::memcmp(display.shownPixels, pixels, kPixelCount) == 0 &&
        std::memcmp(display.shownPalette, palette, sizeof display.shownPalette) == 0) {
        return false;
    }
    std::memcpy(display.shownPixels, pixels, kPixelCount);
    std::memcpy(display.shownPalette, palette, sizeof display.shownPalette);

    uint32_t colours[kAttributeCount];
    for (int i = 0; i < kAttributeCount; ++i) {
        colours[i] = 0xFF000000u | PaletteEntryRgb(palette[i]);
    }
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(display.picture, nullptr, &texels, &pitch) != 0) {
        display.pictureValid = false;  // tried again at the next showing
        return true;
    }
    for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + ptrdiff_t(y) * pitch);
        const uint8_t* source = pixels + y * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[source[x] & (kAttributeCount - 1)];
    }
    SDL_UnlockTexture(display.picture);
    display.pictureValid = true;
    return true;
}

void SetPictureScaleMode(SDL_ScaleMode mode) {
    if (display.pictureScaleMode == mode) return;
    display.pictureScaleMode = mode;
    SDL_SetTextureScaleMode(display.picture, mode);
}

// The render target for the sharp scale, made anew when the multiple changes.
bool PrepareEnlarged(int multiple) {
    if (!display.targetsSupported) return false;
    if (display.enlarged != nullptr && display.enlargedMultiple == multiple) return true;
    if (display.enlarged != nullptr) SDL_DestroyTexture(display.enlarged);
    display.enlarged = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         kScreenWidth * multiple, kScreenHeight * multiple);
    display.enlargedMultiple = display.enlarged != nullptr ? multiple : 0;
    if (display.enlarged == nullptr) return false;
    SDL_SetTextureScaleMode(display.enlarged, SDL_ScaleModeLinear);
    return true;
}

void Render() {
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(display.renderer, &outputWidth, &outputHeight) != 0) return;
    const PictureLayout layout = LayoutPicture(outputWidth, outputHeight);
    const SDL_Rect destination{layout.x, layout.y, layout.width, layout.height};
    const int multiple = std::min(layout.nearestMultiple, display.largestMultiple);

    bool enlarged = false;
    if (layout.linearToDestination && multiple > 1 && PrepareEnlarged(multiple)) {
        SetPictureScaleMode(SDL_ScaleModeNearest);
        enlarged = SDL_SetRenderTarget(display.renderer, display.enlarged) == 0 &&
                   SDL_RenderCopy(display.renderer, display.picture, nullptr, nullptr) == 0;
        SDL_SetRenderTarget(display.renderer, nullptr);
    }
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
    if (layout.width > 0) {
        if (enlarged) {
            SDL_RenderCopy(display.renderer, display.enlarged, nullptr, &destination);
        } else {
            // Whole multiples by nearest neighbour; below the picture's own
            // size (or without render targets) linear, so no rows drop out.
            SetPictureScaleMode(layout.linearToDestination ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_RenderCopy(display.renderer, display.picture, nullptr, &destination);
        }
    }
    SDL_RenderPresent(display.renderer);
}

}  // namespace

bool OpenWindow() {
    if (display.renderer != nullptr) return true;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
#ifdef SDL_HINT_WINDOWS_DPI_AWARENESS
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
    std::string reason;
    if (!StartVideo(reason)) {
        Report("zirk: cannot open the game window: " + reason);
        return false;
    }
    const SDL_Rect place = StartingPlace(0, 1.0);
    display.window = SDL_CreateWindow("ZIRK 1.0", place.x, place.y, place.w, place.h,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (display.window != nullptr) display.renderer = SDL_CreateRenderer(display.window, -1, 0);
    if (display.window != nullptr && display.renderer == nullptr) {
        display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (display.renderer == nullptr || !CreatePictureTexture()) {
        Report(std::string("zirk: cannot open the game window: ") + SDL_GetError());
        CloseWindow();
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(display.renderer, &info) == 0) {
        display.targetsSupported = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        int largest = 64;
        if (info.max_texture_width > 0) largest = std::min(largest, info.max_texture_width / kScreenWidth);
        if (info.max_texture_height > 0) largest = std::min(largest, info.max_texture_height / kScreenHeight);
        display.largestMultiple = std::max(1, largest);
    }
    MatchWindowToPixelScale();
    // No mouse in this game: its motion need not wake the polling loop.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_StartTextInput();
    display.redrawCount = kRedrawsAfterWindowChange;
    return true;
}

bool WindowOpen() { return display.renderer != nullptr; }

void CloseWindow() {
    DestroyTextures();
    if (display.renderer != nullptr) SDL_DestroyRenderer(display.renderer);
    if (display.window != nullptr) SDL_DestroyWindow(display.window);
    display.renderer = nullptr;
    display.window = nullptr;
}

bool ShowPicture() {
    if (display.renderer == nullptr) return false;
    if (display.picture == nullptr && !CreatePictureTexture()) return false;
    bool changed = false;
    if (TakePictureChanged() || !display.pictureValid) changed = UploadPicture();
    if (changed || display.redrawCount > 0) {
        display.redrawCount = std::max(0, display.redrawCount - 1);
        Render();
        TracePresented(changed);
    }
    return changed;
}

void HandleWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                display.redrawCount = kRedrawsAfterWindowChange;
                break;
            default:
                break;
        }
    } else if (event.type == SDL_RENDER_TARGETS_RESET) {
        display.redrawCount = kRedrawsAfterWindowChange;  // the enlarged picture is drawn anew each time
    } else if (event.type == SDL_RENDER_DEVICE_RESET) {
        DestroyTextures();  // made again, and the picture uploaded again, when next shown
        display.redrawCount = kRedrawsAfterWindowChange;
    }
}

void ToggleFullscreen() {
    if (display.window == nullptr) return;
    const bool fullscreen = (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(display.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    display.redrawCount = kRedrawsAfterWindowChange;
}
