#include "demo/show.h"
#include "demo/blit.h"
#include "demo/frame.h"
#include "demo/keys.h"
#include "demo/pacing.h"
#include "demo/screen_sdl.h"
#include "demo/timeline.h"
#include <SDL.h>
#include <cstdio>

static void handle_pending_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN) handle_event(e.type, e.key.keysym.sym);
        else handle_event(e.type, 0);
    }
}

int show_main(int argc, char **argv) {
    // Start-up lines should show as they happen, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::puts("Orvalis...");
    int fullscreen = screen_fullscreen(argc, argv);

    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        // A machine without a sound device still gets the show, silently.
        if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
            std::fprintf(stderr, "orvalis: cannot start SDL: %s\n", SDL_GetError());
            return 1;
        }
    }

    std::puts("Initializing music...");

    std::puts("Initializing graphic...");
    SDL_Surface *screen = SDL_SetVideoMode(screen_width, screen_height, 16,
                                           fullscreen ? SDL_FULLSCREEN : 0);
    if (!screen) {
        std::fprintf(stderr, "orvalis: cannot open the 320x240 screen: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_WM_SetCaption("GP32 stuff by Quorlane & Vrel", nullptr);
    SDL_ShowCursor(0);
    clear_screen(screen);
    init_palette(screen, 1, 0);

    uint32_t start = SDL_GetTicks();
    int32_t next_tick = 1;
    timeline_reset();
    for (;;) {
        int32_t tick = wait_for_frame(SDL_GetTicks, start, next_tick);
        timeline_step(tick);
        handle_pending_events();
        effect_pipeline(tick);
        show_frame(screen, curbuf);
        curbuf = buf;
        if (frame_settings.quit) {
            SDL_Quit();
            return 0;
        }
        next_tick = tick + 1;
    }
}
