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
//   zirk_sdl_baseline [width height [--picture]]
#include <SDL.h>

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

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 480;
    // The game's choice of video driver where no Wayland can be reached.
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
        SDL_getenv("XDG_RUNTIME_DIR") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "zirk_sdl_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("ZIRK baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);

    SDL_Texture* picture =
        (argc > 3 && std::strcmp(argv[3], "--picture") == 0) ? MakePicture(renderer) : nullptr;
    Present(renderer, picture);
    timespec presented{};
    clock_gettime(CLOCK_MONOTONIC, &presented);
    std::printf("%lld\n", static_cast<long long>(presented.tv_sec) * 1000000000 + presented.tv_nsec);
    std::fflush(stdout);
    for (;;) {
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
