// Prints the music position SECONDS after the song has started, as the
// show's start-up starts it: the SDL sound device, or without one the
// silent mode. With --offline: the position of the 44100 Hz audio mode at
// that time, from the buffers an ideal device has taken by then.
#include "assets/assets.h"
#include "music/driver.h"
#include "tools/capture.h"
#include "tools/render.h"
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    int offline = argc == 3 && std::strcmp(argv[2], "--offline") == 0;
    int seconds = argc >= 2 ? std::atoi(argv[1]) : 0;
    if (seconds < 1 || (argc == 3 && !offline) || argc > 3) {
        std::fprintf(stderr, "usage: music-position SECONDS [--offline]\n");
        return 2;
    }
    if (offline) {
        render_setup(44100);
        mzx_get(formula3);
        uint8_t audio[render_buffer_frames * 2];
        for (int32_t n = capture_buffers_due(seconds * 50); n > 0; n--) render_buffer(audio);
        std::printf("%d %d\n", mzx_mode, mzx_position());
        return 0;
    }
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO) < 0 && SDL_Init(SDL_INIT_TIMER) < 0) {
        std::fprintf(stderr, "music-position: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    if (!mzx_init()) mzx_init_silent();
    mzx_get(formula3);
    mzx_start(41);
    while ((uint32_t)mzx_position() > 100) SDL_Delay(1);
    SDL_Delay((uint32_t)seconds * 1000);
    std::printf("%d %d\n", mzx_mode, mzx_position());
    SDL_Quit();
    return 0;
}
