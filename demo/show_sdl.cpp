#include "demo/show.h"
#include "demo/blit.h"
#include "demo/events_sdl.h"
#include "demo/keys.h"
#include "demo/pacing.h"
#include "demo/screen_sdl.h"
#include "demo/startup.h"
#include "music/driver.h"
#include "sound/slots.h"
#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// SDL turns Ctrl-C and kill into a quit event, which the show does not
// handle; a handler installed first is kept by SDL, so these still end it.
static volatile std::sig_atomic_t stop_signal;
static void on_stop_signal(int sig) { stop_signal = sig; }

// Started with descriptor 0, 1 or 2 closed (`orvalis >&-`), the next file
// opened, the X connection, would take its number and the start-up lines
// would go into the X socket. Each gap is filled with /dev/null first; open
// takes the lowest free number, and going up from 0 that is the gap itself.
static void fill_closed_std_streams() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd > fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}

static SDL_Surface *screen;
static void present(const uint8_t *frame) { show_frame(screen, frame); }

int show_main(int argc, char **argv) {
    fill_closed_std_streams();
    // Start-up lines should show as they happen, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::puts("Orvalis...");
    screen_mode mode;
    const char *bad;
    if (!screen_mode_args(argc, argv, &mode, &bad)) {
        std::fprintf(stderr, "orvalis: --scale needs a whole number from 1 to %d%s%s\n", screen_scale_max,
                     bad ? ", not " : "", bad ? bad : "");
        return 2;
    }
    build_effect_tables();
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);

    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        // A machine without a sound device still gets the show, silently.
        if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
            std::fprintf(stderr, "orvalis: cannot start SDL: %s\n", SDL_GetError());
            return 1;
        }
    }

    open_pad();

    if (!show_load_music())
        std::fprintf(stderr, "orvalis: no sound (%s: %s), playing silently\n", sd_errorstr, SDL_GetError());

    std::puts("Initializing graphic...");
    screen = open_screen(mode.scale, mode.fullscreen);
    if (!screen) {
        std::fprintf(stderr, "orvalis: cannot open the %dx%d screen: %s\n", screen_width * mode.scale,
                     screen_height * mode.scale, SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_WM_SetCaption("GP32 stuff by Quorlane & Vrel", nullptr);
    SDL_ShowCursor(0);
    clear_screen(screen);
    init_palette(screen, 1, 0);

    mzx_start(41);
    // The position reads -37 until the audio side has played the first row.
    while (!show_song_started(mzx_position())) {
    }

    uint32_t start = SDL_GetTicks();
    int32_t next_tick = 1;
    show_clock_started();
    for (;;) {
        int32_t tick = wait_for_frame(SDL_GetTicks, start, next_tick);
        if (show_step(tick, mzx_position(), handle_pending_events, present)) {
            SDL_Quit();
            return 0;
        }
        if (stop_signal) {
            SDL_Quit();
            std::signal(stop_signal, SIG_DFL);
            std::raise(stop_signal);
        }
        next_tick = tick + 1;
    }
}
