// The show in a browser, with emscripten's SDL 1.2. The page has one
// thread: the audio callback runs on it between our calls, so nothing may
// spin. The browser calls web_frame once per picture; it draws a demo
// frame when one is due and returns. Emscripten's screen is 32-bit RGBA
// whatever depth is asked, its SDL numbers events and keys the SDL 1.3
// way, and it has no SDL_SetTimer: those differences live here.
#include "demo/show.h"
#include "demo/blit.h"
#include "demo/events_sdl.h"
#include "demo/frame.h"
#include "demo/pacing.h"
#include "music/driver.h"
#include "music/player.h"
#include "sound/slots.h"
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static SDL_Surface *screen;
static uint32_t palette32[256];

// What the music has made audible. The callback runs ahead of the speakers
// by the buffers the browser still holds, so every tick is noted with the
// audio-clock time at which its first sample will be heard, and the
// choreography follows the last tick already heard.
struct heard_tick {
    double at;    // seconds on the page's audio clock
    int32_t pos;  // music position after the tick
};
constexpr int heard_ring = 128;  // about three seconds of ticks
static heard_tick heard[heard_ring];
static int heard_count;          // ticks noted so far
static bool heard_any;           // some tick has begun to sound
static int32_t heard_pos = -37;  // position before the first tick
static double heard_lag;         // seconds since that tick began to sound
static bool silent;

// Seconds on the audio clock at which the speakers play what is being
// heard now: the context's clock less its output latency.
static double audio_now() {
    return EM_ASM_DOUBLE({
        var c = SDL.audioContext;
        return c.currentTime - (c.outputLatency || c.baseLatency || 0);
    });
}

// Runs inside the audio callback after each tick; mix_done frames of the
// buffer being filled come before the tick's first sample. The buffer will
// start where emscripten's SDL will queue it.
static void note_tick() {
    double at = 0.0;
    if (!silent) {
        double start = EM_ASM_DOUBLE({
            var a = SDL.audio;
            return Math.max(SDL.audioContext.currentTime + a.bufferingDelay, a.nextPlayTime);
        });
        at = start + (double)mix_done / 44100.0;
    }
    heard[heard_count % heard_ring] = {at, mzx_position()};
    heard_count++;
}

// The position of the last tick whose sound has begun; without sound every
// tick counts as heard when it is played.
static int32_t heard_position() {
    double now = silent ? 1e300 : audio_now();
    int oldest = heard_count > heard_ring ? heard_count - heard_ring : 0;
    for (int i = heard_count - 1; i >= oldest; i--) {
        const heard_tick &t = heard[i % heard_ring];
        if (t.at <= now) {
            heard_any = true;
            heard_pos = t.pos;
            heard_lag = silent ? 0.0 : now - t.at;
            break;
        }
    }
    return heard_pos;
}

// How far the newest tick runs ahead of the speakers, in seconds.
static double audio_lead() {
    if (silent || heard_count == 0) return 0.0;
    return heard[(heard_count - 1) % heard_ring].at - audio_now();
}

// Emscripten's SDL has no SDL_SetTimer; the silent mode's ticks come from
// the browser's interval timer instead.
static SDL_OldTimerCallback timer_callback;
static uint32_t timer_interval;
static long timer_id;
static void on_timer(void *) { timer_callback(timer_interval); }

extern "C" int SDL_SetTimer(Uint32 interval, SDL_OldTimerCallback callback) {
    if (timer_id) emscripten_clear_interval(timer_id);
    timer_id = 0;
    if (interval && callback) {
        timer_callback = callback;
        timer_interval = interval;
        timer_id = emscripten_set_interval(on_timer, interval, nullptr);
    }
    return 0;
}

static void present(const uint8_t *frame) {
    SDL_LockSurface(screen);
    for (int32_t r = 0; r < frame_height; r++) {
        uint32_t *row = (uint32_t *)((uint8_t *)screen->pixels + (r + letterbox_top) * screen->pitch);
        const uint8_t *src = frame + r * frame_width;
        for (int32_t x = 0; x < frame_width; x++) row[x] = palette32[src[x]];
    }
    SDL_UnlockSurface(screen);
    SDL_Flip(screen);
}

enum web_state { web_waiting_for_song, web_running };
static web_state state = web_waiting_for_song;
static uint32_t start;
static int32_t next_tick;
static int32_t frames_drawn;

static void end_show() {
    emscripten_cancel_main_loop();
    mzx_stop();
    SDL_Quit();
    std::printf("orvalis: the end after %d frames\n", frames_drawn);
    // JavaScript, which the C++ formatter would break (it splits !==).
    // clang-format off
    EM_ASM({
        if (typeof SDL !== 'undefined' && SDL.audioContext) SDL.audioContext.close();
        if (Module.onShowEnd) Module.onShowEnd();
    });
    // clang-format on
}

static void web_frame() {
    if (state == web_waiting_for_song) {
        // The start time is taken when the first row is heard.
        heard_position();
        if (!heard_any) return;
        start = SDL_GetTicks();
        next_tick = 1;
        show_clock_started();
        state = web_running;
        return;
    }
    int32_t tick = demo_tick(SDL_GetTicks(), start);
    if (!frame_due(tick, next_tick)) {
        curbuf = buf;
        return;
    }
    int32_t pos = heard_position();
    bool last = show_step(tick, pos, handle_pending_events, present);
    // Once a second, for the page's tests and for measuring the sync.
    if (frames_drawn++ % 25 == 0)
        std::printf("orvalis: position %d tick %d behind-sound %.1f ms ahead-of-sound %.1f ms\n", pos, tick,
                    heard_lag * 1000.0, audio_lead() * 1000.0);
    if (last) {
        end_show();
        return;
    }
    next_tick = tick + 1;
}

// A start-up that printed why it failed tells the page, which shows the
// message: a browser keeps the console out of sight. Returns status.
static int start_failed(int status) {
    // clang-format off
    EM_ASM({ if (Module.onShowFail) Module.onShowFail($0); }, status);
    // clang-format on
    return status;
}

// Arguments (from the page): "--order N" starts the song at order position
// N instead of 0, for previews and for tests that need the end soon.
int show_main(int argc, char **argv) {
    int32_t first_order = 0;
    for (int i = 1; i < argc; i++) {
        char *end = nullptr;
        if (std::strcmp(argv[i], "--order") == 0 && i + 1 < argc) {
            long v = std::strtol(argv[++i], &end, 10);
            if (*argv[i] && !*end && v >= 0 && v <= 18) {
                first_order = (int32_t)v;
                continue;
            }
        }
        std::fprintf(stderr, "orvalis: bad argument %s (only --order 0..18)\n", argv[i]);
        return start_failed(2);
    }

    show_begin();
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO);
    if (!show_load_music()) {
        silent = true;
        std::fprintf(stderr, "orvalis: no sound (%s), playing silently\n", sd_errorstr);
    }
    // The next row the player starts is row 0 of this order position.
    if (first_order > 0) pt_songpos = first_order - 1;

    std::puts("Initializing graphic...");
    screen = SDL_SetVideoMode(screen_width, screen_height, 32, 0);
    if (!screen) {
        std::fprintf(stderr, "orvalis: cannot open the 320x240 screen: %s\n", SDL_GetError());
        return start_failed(1);
    }
    for (int32_t g = 0; g < 256; g++) {
        Uint8 c = (Uint8)palette_level(g, 1, 0);
        palette32[g] = SDL_MapRGB(screen->format, c, c, c);
    }
    SDL_LockSurface(screen);
    for (int32_t r = 0; r < screen_height; r++)
        std::memset((uint8_t *)screen->pixels + r * screen->pitch, 0, screen_width * 4);
    SDL_UnlockSurface(screen);
    SDL_Flip(screen);

    mzx_tickhook = note_tick;
    mzx_start(41);
    emscripten_set_main_loop(web_frame, 0, 1);
    return 0;
}
