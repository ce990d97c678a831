/*
 * Reads the command line and times the frames. screen_mode_args takes the --scale pairs out and
 * applies the full-screen rule to what is left. wait_for_frame polls the caller's clock, turning
 * it into ticks with demo_tick until frame_due holds.
 */
#include "demo/pacing.h"
#include "demo/blit.h"
#include "demo/frame.h"
#include "util/version.h"
#include <cstdlib>
#include <cstring>
#include <vector>

int screen_fullscreen(int argc, const char *const *argv) {
    bool only_w = argc == 2 && std::strcmp(argv[1], "-w") == 0;
    const char *name = argc > 0 && argv[0] ? argv[0] : "";
    size_t len = std::strlen(name);
    bool ends_w = len > 0 && name[len - 1] == 'w';
    return only_w != ends_w ? 1 : 0;
}

show_request show_request_args(int argc, const char *const *argv) {
    for (int i = 1; i < argc; i++) {
        if (asks_usage(argv[i])) return show_request_help;
        if (asks_version(argv[i])) return show_request_version;
    }
    return show_request_none;
}

int screen_mode_args(int argc, const char *const *argv, screen_mode *mode, const char **bad) {
    std::vector<const char *> rest;
    mode->scale = 1;
    for (int i = 0; i < argc; i++) {
        // argv[0] stays in rest whatever it says, as the full-screen rule reads the program's name
        // from it.
        if (i == 0 || std::strcmp(argv[i], "--scale") != 0) {
            rest.push_back(argv[i]);
            continue;
        }
        const char *n = i + 1 < argc ? argv[++i] : nullptr;
        size_t len = n ? std::strlen(n) : 0;
        // Two digits at most keep atoi in range; 06 counts as 6, while +3 fails the digit check.
        if (!n || len == 0 || len > 2 || std::strspn(n, "0123456789") != len || std::atoi(n) < 1 ||
            std::atoi(n) > screen_scale_max) {
            *bad = n;
            return 0;
        }
        mode->scale = std::atoi(n);
    }
    mode->fullscreen = screen_fullscreen((int)rest.size(), rest.data());
    return 1;
}

// Unsigned subtraction outlasts the counter's wrap: start 0xFFFFFFF0 and now 0x10 are 32 ms apart,
// which is tick 1.
int32_t demo_tick(uint32_t now, uint32_t start) { return (int32_t)((double)(now - start) * 0.05); }

int32_t wait_for_frame(uint32_t (*now)(), uint32_t start, int32_t next_tick) {
    for (;;) {
        int32_t tick = demo_tick(now(), start);
        if (frame_due(tick, next_tick)) return tick;
        curbuf = buf;
    }
}
