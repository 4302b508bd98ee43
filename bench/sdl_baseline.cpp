// SPDX-License-Identifier: GPL-2.0-or-later
// The smallest SDL2 program that holds what the game holds of the graphics
// and audio stacks: a window of the given size with the same flags, a
// renderer of the same kind, and the audio device in the game's format
// (48000 Hz mono, 16-bit, 10 ms buffers), playing silence. It presents one
// black frame and then only waits, until its window is closed or Esc is
// pressed. Its peak resident memory is the baseline for the game's.
// With --picture it also draws one 640 x 480 streaming texture scaled to the
// window, as the game draws its picture: what drawing at all adds. On stdout
// it writes the CLOCK_MONOTONIC time of its first present in nanoseconds,
// for the start-up beside the game's.
// With --ideal it is the least a program showing the game's level can do:
// no audio device, and once a second one 640 x 480 upload, scaled to the
// window, and one present; its CPU and wake-ups are the floor the game's
// are measured against. --fullscreen opens the window on the whole screen.
//   zirk_sdl_baseline [width height [--picture | --ideal] [--fullscreen]]
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void Silence(void* /*unused*/, Uint8* stream, int byteCount) { std::memset(stream, 0, size_t(byteCount)); }

void Present(SDL_Renderer* renderer, SDL_Texture* picture) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (picture != nullptr) SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

SDL_Texture* MakePicture(SDL_Renderer* renderer) {
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480);
    void* texels = nullptr;
    int pitch = 0;
    if (picture != nullptr && SDL_LockTexture(picture, nullptr, &texels, &pitch) == 0) {
        std::memset(texels, 0xFF, size_t(pitch) * 480);
        SDL_UnlockTexture(picture);
    }
    return picture;
}

}  // namespace

bool HasOption(int argc, char** argv, const char* option) {
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

// One upload of the whole picture and one present a second, until Esc or
// the window's close.
void RunIdeal(SDL_Renderer* renderer, SDL_Texture* picture) {
    static uint32_t texels[640 * 480];
    uint32_t shade = 0;
    Uint64 next = SDL_GetTicks64();
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        if (now >= next) {
            shade = (shade + 0x010101u) & 0xFFFFFFu;
            for (uint32_t& texel : texels) texel = 0xFF000000u | shade;
            SDL_UpdateTexture(picture, nullptr, texels, 640 * 4);
            Present(renderer, picture);
            next += 1000;
            continue;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(next - now)) == 0) continue;
        if (event.type == SDL_QUIT) return;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return;
    }
}

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 480;
    const bool ideal = HasOption(argc, argv, "--ideal");
    // The game's choice of video driver where no Wayland can be reached.
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
        SDL_getenv("XDG_RUNTIME_DIR") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
    }
    if (SDL_Init(ideal ? SDL_INIT_VIDEO : SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "zirk_sdl_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("ZIRK baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (HasOption(argc, argv, "--fullscreen") ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (window != nullptr && renderer == nullptr)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        std::fprintf(stderr, "zirk_sdl_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 480;
    wanted.callback = Silence;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = ideal ? 0 : SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);

    SDL_Texture* picture = (HasOption(argc, argv, "--picture") || ideal) ? MakePicture(renderer) : nullptr;
    Present(renderer, picture);
    timespec presented{};
    clock_gettime(CLOCK_MONOTONIC, &presented);
    std::printf("%lld\n", static_cast<long long>(presented.tv_sec) * 1000000000 + presented.tv_nsec);
    std::fflush(stdout);
    if (ideal) RunIdeal(renderer, picture);
    while (!ideal) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) break;
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            Present(renderer, picture);
    }
    if (device != 0) SDL_CloseAudioDevice(device);
    if (picture != nullptr) SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
