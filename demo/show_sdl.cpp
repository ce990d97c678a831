#include "demo/show.h"
#include "demo/blit.h"
#include "demo/events_sdl.h"
#include "demo/pacing.h"
#include "demo/process.h"
#include "demo/screen_sdl.h"
#include "demo/startup.h"
#include "music/driver.h"
#include "sound/slots.h"
#include "util/version.h"
#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <sys/time.h>
#include <unistd.h>

// SDL turns Ctrl-C and kill into a quit event, which the show does not
// handle; a handler installed first is kept by SDL, so these still end it:
// the show closes SDL and ends by the same signal. Where it is stuck and
// cannot get that far (writing a start-up line into a full pipe, opening a
// disk-audio FIFO nobody reads, closing an audio thread stuck on one), a
// watchdog ends it by the signal half a second later all the same.
static volatile std::sig_atomic_t stop_signal;
static void on_watchdog(int) {
    std::signal(stop_signal, SIG_DFL);
    kill(getpid(), stop_signal);
}
static void on_stop_signal(int sig) {
    if (stop_signal) return;  // the watchdog runs already
    stop_signal = sig;
    struct itimerval later = {{0, 0}, {0, 500000}};
    setitimer(ITIMER_REAL, &later, nullptr);
}
static void end_if_stopped() {
    if (!stop_signal) return;
    SDL_Quit();
    std::signal(stop_signal, SIG_DFL);
    std::raise(stop_signal);
}

static const char usage[] =
    "usage: orvalis [-w] [--scale N]\n"
    "       orvalis --help | --version\n"
    "\n"
    "The show: a real-time demo in 320x200 grey to its own tracker song, which\n"
    "ends by itself when the song does.\n"
    "-w          full screen (a program named with a final w: windowed)\n"
    "--scale N   a window N times as large, N = 1 to 6\n"
    "-h, --help  this text;  -V, --version  the version\n"
    "Keys: Return restarts the animation, Space reverses it, Up/Down faster or\n"
    "slower, F1 feedback trails, F2 blur, F3 block brightening, F4 film strip;\n"
    "Escape or a mouse button ends the show.\n";

static SDL_Surface *screen;
static void present(const uint8_t *frame) { show_frame(screen, frame); }

int show_main(int argc, char **argv) {
    catch_signal(SIGALRM, on_watchdog);
    catch_signal(SIGINT, on_stop_signal);
    catch_signal(SIGTERM, on_stop_signal);
    // Closed, descriptor 1 would be taken by the X connection, and the
    // start-up lines would go into its socket.
    fill_closed_std_streams();
    switch (show_request_args(argc, argv)) {
        case show_request_help:
            std::fputs(usage, stdout);
            return 0;
        case show_request_version:
            std::printf("orvalis %s\n", orvalis_version);
            return 0;
        case show_request_none:
            break;
    }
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
    end_if_stopped();

    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        // A machine without a sound device still gets the show, silently.
        if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
            std::fprintf(stderr, "orvalis: cannot start SDL: %s\n", SDL_GetError());
            return 1;
        }
    }

    // Without a display SDL would draw the frames as text on the terminal,
    // flooding it with escape codes: say why there is no show instead.
    if (const char *text = screen_text_fallback()) {
        std::fprintf(stderr,
                     "orvalis: no display to show on (SDL would draw on the terminal with its %s driver); "
                     "set DISPLAY, or SDL_VIDEODRIVER=dummy to run headless\n",
                     text);
        SDL_Quit();
        return 1;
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
    while (!show_song_started(mzx_position())) end_if_stopped();

    uint32_t start = SDL_GetTicks();
    int32_t next_tick = 1;
    show_clock_started();
    for (;;) {
        int32_t tick = wait_for_frame(SDL_GetTicks, start, next_tick);
        if (show_step(tick, mzx_position(), handle_pending_events, present)) {
            SDL_Quit();
            return 0;
        }
        end_if_stopped();
        next_tick = tick + 1;
    }
}
