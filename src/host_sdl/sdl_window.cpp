// SPDX-License-Identifier: GPL-2.0-or-later
// The window, and the picture shown in it on the CPU where the video driver
// gives the window a surface of its own (X11): the picture is scaled into
// the surface and only the window's part that a change reaches is sent. SDL
// is told not to put a texture behind the surface, which would bring back
// the graphics stack's cost for every change. Where there is no surface, or
// when ZIRK_PRESENTATION=renderer asks for it, the renderer shows it.
#include "host_sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host_sdl/host_options.h"
#include "host_sdl/host_trace.h"
#include "host_sdl/sdl_desktop.h"
#include "host_sdl/sdl_layout.h"
#include "host_sdl/sdl_renderer.h"
#include "host_sdl/sdl_scale.h"
#include "host_sdl/sdl_video_start.h"
#include "host_sdl/x_error_guard.h"
#include "services/host.h"
#include "services/machine_host.h"

namespace {

constexpr int kPixelCount = kScreenWidth * kScreenHeight;
constexpr PixelRect kWholePicture{0, 0, kScreenWidth, kScreenHeight};
// After a window change the picture is sent whole on this many showings in
// a row: under X11 the first frame or two after a resize may be put out at
// the old size.
constexpr int kRedrawsAfterWindowChange = 3;

enum class Presentation { kNone, kSurface, kRenderer };

struct Window {
    SDL_Window* window = nullptr;
    Presentation presentation = Presentation::kNone;
    bool integerScale = false;
    int redrawCount = 0;        // whole showings due although the picture did not change
    bool windowChanged = true;  // size or surface to be looked at again
    bool shownValid = false;    // shownPixels and shownPalette are what the window shows
    uint8_t shownPixels[kPixelCount] = {};
    PaletteEntry shownPalette[kAttributeCount] = {};
    // The surface path.
    SDL_Surface* surface = nullptr;
    ScaleMap map;
    uint32_t surfaceColours[kAttributeCount] = {};
    bool direct = false;             // the surface takes 32-bit pixels of 8-bit channels
    std::vector<uint32_t> indirect;  // otherwise drawn here, then converted into it
};

Window display;

void Report(const std::string& line) { HostReportLine(line); }

bool RendererRequested() {
    const char* wanted = SDL_getenv("ZIRK_PRESENTATION");
    return wanted != nullptr && std::strcmp(wanted, "renderer") == 0;
}

// The window's starting place: the multiple asked for on the command line
// or the largest whole multiple of the picture that fits the desktop, made
// to fit the usable area, centred in it. Sizes are in screen coordinates,
// pixelsPerPoint real pixels to each.
SDL_Rect StartingPlace(int displayIndex, double pixelsPerPoint) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(displayIndex, &usable) != 0) {
        return SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight};
    }
    const int asked = DesktopHostOptions().scale;
    const WindowSize size = StartingWindowSize(asked, usable.w, usable.h, pixelsPerPoint);
    static bool toldOfFit = false;
    if (asked != 0 && size.width != kScreenWidth * asked && !toldOfFit) {
        // Said once: the window is placed again on a scaled desktop.
        toldOfFit = true;
        Report("zirk: --scale=" + std::to_string(asked) + " does not fit the screen; the window opens at " +
               std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    const int width = static_cast<int>(std::lround(size.width / pixelsPerPoint));
    const int height = static_cast<int>(std::lround(size.height / pixelsPerPoint));
    return SDL_Rect{usable.x + std::max(0, (usable.w - width) / 2),
                    usable.y + std::max(0, (usable.h - height) / 2), width, height};
}

// Real pixels per screen coordinate, known only once the window exists.
double PixelsPerPoint() {
    int pixelWidth = 0;
    int pixelHeight = 0;
    int pointWidth = 0;
    int pointHeight = 0;
    SDL_GetWindowSizeInPixels(display.window, &pixelWidth, &pixelHeight);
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

// The window's own surface, where the driver has one: 32-bit pixels are
// drawn into directly, any other format through a buffer of its size.
bool TakeSurface() {
    display.surface = SDL_GetWindowSurface(display.window);
    if (display.surface == nullptr) return false;
    const SDL_PixelFormat* format = display.surface->format;
    display.direct = format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 &&
                     format->Bloss == 0 && format->Rshift % 8 == 0 && format->Gshift % 8 == 0 &&
                     format->Bshift % 8 == 0;
    display.indirect.clear();
    if (!display.direct) display.indirect.assign(size_t(display.surface->w) * size_t(display.surface->h), 0);
    return true;
}

// No mouse in this game: in full screen the pointer would only stand on the
// picture.
void ShowPointerOutsideFullScreen() {
    const bool fullscreen = (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
}

void MapSurfaceColours() {
    for (int i = 0; i < kAttributeCount; ++i) {
        const uint32_t rgb = PaletteEntryRgb(display.shownPalette[i]);
        display.surfaceColours[i] = display.direct ? SDL_MapRGB(display.surface->format, uint8_t(rgb >> 16),
                                                                uint8_t(rgb >> 8), uint8_t(rgb))
                                                   : 0xFF000000u | rgb;
    }
}

// Draws rectangles of the picture (or, with bars, the whole window) into
// the surface and sends those parts of it.
void DrawIntoSurface(const PixelRect* changed, int count, bool wholeWindow) {
    SDL_Surface* surface = display.surface;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    uint32_t* pixels = display.direct ? static_cast<uint32_t*>(surface->pixels) : display.indirect.data();
    const int pitch = display.direct ? surface->pitch / 4 : surface->w;
    SDL_Rect sent[ChangedArea::kMostRects];
    int sentCount = 0;
    for (int i = 0; i < count; ++i) {
        const PixelRect drawn =
            ScalePicture(display.map, display.shownPixels, display.surfaceColours, changed[i], pixels, pitch);
        if (drawn.width > 0 && drawn.height > 0 && sentCount < ChangedArea::kMostRects)
            sent[sentCount++] = SDL_Rect{drawn.x, drawn.y, drawn.width, drawn.height};
    }
    if (wholeWindow) {
        const uint32_t black = display.direct ? SDL_MapRGB(surface->format, 0, 0, 0) : 0xFF000000u;
        FillLetterbox(display.map.layout, surface->w, surface->h, black, pixels, pitch);
        sent[0] = SDL_Rect{0, 0, surface->w, surface->h};
        sentCount = 1;
    }
    if (!display.direct) {
        for (int i = 0; i < sentCount; ++i) {
            const SDL_Rect& drawn = sent[i];
            auto* target = static_cast<uint8_t*>(surface->pixels) + drawn.y * surface->pitch +
                           drawn.x * surface->format->BytesPerPixel;
            SDL_ConvertPixels(drawn.w, drawn.h, SDL_PIXELFORMAT_ARGB8888,
                              pixels + ptrdiff_t(drawn.y) * pitch + drawn.x, pitch * 4,
                              surface->format->format, target, surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (sentCount > 0) SDL_UpdateWindowSurfaceRects(display.window, sent, sentCount);
}

// After a window change: the surface taken again, the layout and the
// colours made for it, and the whole window drawn.
void RedrawSurface() {
    if (display.windowChanged || display.surface == nullptr) {
        if (!TakeSurface()) return;
        const SDL_Surface* surface = display.surface;
        const PictureLayout layout = display.integerScale ? LayoutWholePicture(surface->w, surface->h)
                                                          : LayoutPicture(surface->w, surface->h);
        PrepareScale(display.map, layout);
        display.windowChanged = false;
    }
    MapSurfaceColours();
    DrawIntoSurface(&kWholePicture, 1, true);
}

// What changed in the picture since it was last shown: the rectangle of
// changed pixels, the whole picture when a colour changed, and for the
// surface the changed tiles within it. The copy of the shown picture is
// brought up to date.
PixelRect TakeChange(bool& coloursChanged, ChangedArea& area) {
    const uint8_t* pixels = ScreenPixels();
    const PaletteEntry* palette = ScreenPalette();
    coloursChanged =
        !display.shownValid || std::memcmp(display.shownPalette, palette, sizeof display.shownPalette) != 0;
    const PixelRect changed = coloursChanged ? kWholePicture : ChangedRect(display.shownPixels, pixels);
    area = ChangedArea{};
    if (!coloursChanged && display.presentation == Presentation::kSurface)
        area = ChangedTiles(display.shownPixels, pixels, changed);
    for (int y = changed.y; y < changed.y + changed.height; ++y) {
        std::memcpy(display.shownPixels + y * kScreenWidth + changed.x, pixels + y * kScreenWidth + changed.x,
                    size_t(changed.width));
    }
    std::memcpy(display.shownPalette, palette, sizeof display.shownPalette);
    display.shownValid = true;
    return changed;
}

void RendererColours(uint32_t colours[kAttributeCount]) {
    for (int i = 0; i < kAttributeCount; ++i)
        colours[i] = 0xFF000000u | PaletteEntryRgb(display.shownPalette[i]);
}

}  // namespace

bool OpenWindow() {
    if (display.window != nullptr) return true;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window's surface as plain memory sent to the display, not a texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#ifdef SDL_HINT_WINDOWS_DPI_AWARENESS
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
    std::string reason;
    if (!StartVideo(reason)) {
        Report("zirk: cannot open the game window: " + reason);
        return false;
    }
    const HostOptions& options = DesktopHostOptions();
    display.integerScale = options.integerScale;
    const SDL_Rect place = StartingPlace(0, 1.0);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.windowMode == WindowMode::Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    display.window = SDL_CreateWindow("ZIRK 1.0", place.x, place.y, place.w, place.h, flags);
    if (display.window == nullptr) {
        Report(std::string("zirk: cannot open the game window: ") + SDL_GetError());
        return false;
    }
    MatchWindowToPixelScale();
    const double pixelsPerPoint = PixelsPerPoint();
    SDL_SetWindowMinimumSize(display.window,
                             static_cast<int>(std::lround(kMinimumWindowWidth / pixelsPerPoint)),
                             static_cast<int>(std::lround(kMinimumWindowHeight / pixelsPerPoint)));
    DesktopWindowOpened(display.window);
    ShowPointerOutsideFullScreen();
    display.presentation = Presentation::kNone;
    if (!RendererRequested() && TakeSurface()) {
        display.presentation = Presentation::kSurface;
    } else if (OpenRenderer(display.window)) {
        display.presentation = Presentation::kRenderer;
    } else {
        Report(std::string("zirk: cannot open the game window: ") + SDL_GetError());
        CloseWindow();
        return false;
    }
    // No mouse in this game: its motion need not wake the polling loop.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_StartTextInput();
    display.windowChanged = true;
    display.redrawCount = kRedrawsAfterWindowChange;
    display.shownValid = false;
    return true;
}

bool WindowOpen() { return display.window != nullptr; }

void CloseWindow() {
    CloseRenderer();
    XErrorGuardEnding(display.window);
    if (display.window != nullptr) SDL_DestroyWindow(display.window);
    display.window = nullptr;
    display.surface = nullptr;
    display.presentation = Presentation::kNone;
}

bool ShowPicture() {
    if (display.window == nullptr) return false;
    PixelRect changed{0, 0, 0, 0};
    bool coloursChanged = false;
    ChangedArea area;
    if (TakePictureChanged() || !display.shownValid ||
        (display.presentation == Presentation::kRenderer && RendererNeedsWholePicture())) {
        changed = TakeChange(coloursChanged, area);
        if (display.presentation == Presentation::kRenderer && RendererNeedsWholePicture())
            changed = kWholePicture;
    }
    const bool pictureChanged = changed.width > 0 && changed.height > 0;
    const bool redraw = display.redrawCount > 0 || display.windowChanged;
    if (!pictureChanged && !redraw) return false;
    display.redrawCount = std::max(0, display.redrawCount - 1);
    const int64_t started = TraceNow();

    if (display.presentation == Presentation::kSurface) {
        if (redraw || coloursChanged) {
            RedrawSurface();
        } else {
            DrawIntoSurface(area.rects, area.count, false);
        }
    } else {
        uint32_t colours[kAttributeCount];
        RendererColours(colours);
        RendererUpload(display.shownPixels, colours, changed);
        display.windowChanged = false;
        RendererPresent(display.integerScale);
    }
    TracePresented(pictureChanged, started);
    return pictureChanged;
}

void HandleWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                ShowPointerOutsideFullScreen();  // full screen may come from the window manager
                display.windowChanged = true;
                display.redrawCount = kRedrawsAfterWindowChange;
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                display.redrawCount = kRedrawsAfterWindowChange;
                break;
            default:
                break;
        }
    } else if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        RendererTexturesLost(event.type == SDL_RENDER_DEVICE_RESET);
        display.redrawCount = kRedrawsAfterWindowChange;
    }
}

void ToggleFullscreen() {
    if (display.window == nullptr) return;
    const bool fullscreen = (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(display.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    ShowPointerOutsideFullScreen();
    display.windowChanged = true;
    display.redrawCount = kRedrawsAfterWindowChange;
}

void SetWindowIntegerScale(bool on) {
    if (display.integerScale == on) return;
    display.integerScale = on;
    display.windowChanged = true;
    display.redrawCount = kRedrawsAfterWindowChange;
}
