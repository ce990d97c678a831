// The command line (its screen-mode rule, a request for the usage or the
// version) and the frame loop's clock:
// whole 20 ms demo ticks since the start time, and when a frame is due.
#pragma once
#include <cstdint>

// 1 for full screen: exactly one of "the only argument is -w" and "the
// program's name ends in a lower-case w" holds.
int screen_fullscreen(int argc, const char *const *argv);

// What an argument asks instead of the show: -h or --help the usage, -V or
// --version the version. The first such argument counts; every other
// argument is the show's.
enum show_request { show_request_none, show_request_help, show_request_version };
show_request show_request_args(int argc, const char *const *argv);

// What the command line asks of the screen: "--scale N" (anywhere, the last
// one counting) enlarges the window N times, 1..screen_scale_max, default 1;
// the full-screen rule above applies to the arguments other than these.
struct screen_mode {
    int fullscreen;
    int32_t scale;
};

// 0 for a bad or missing N, with *bad the culprit (nullptr when missing).
int screen_mode_args(int argc, const char *const *argv, screen_mode *mode, const char **bad);

// Whole 20 ms steps from start to now (SDL millisecond counts).
int32_t demo_tick(uint32_t now, uint32_t start);

// A frame is drawn once the tick exceeds next_tick; after it, next_tick is
// the drawn tick + 1, so two frames never fall on consecutive ticks.
inline bool frame_due(int32_t tick, int32_t next_tick) { return tick > next_tick; }

// Spins on now() until a frame is due and returns its tick. curbuf names
// buf on every pass of the wait.
int32_t wait_for_frame(uint32_t (*now)(), uint32_t start, int32_t next_tick);
