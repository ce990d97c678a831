#include "demo/pacing.h"
#include "demo/frame.h"
#include <cstring>

int screen_fullscreen(int argc, const char *const *argv) {
    bool only_w = argc == 2 && std::strcmp(argv[1], "-w") == 0;
    const char *name = argc > 0 && argv[0] ? argv[0] : "";
    size_t len = std::strlen(name);
    bool ends_w = len > 0 && name[len - 1] == 'w';
    return only_w != ends_w ? 1 : 0;
}

int32_t demo_tick(uint32_t now, uint32_t start) {
    return (int32_t)((double)(now - start) * 0.05);
}

int32_t wait_for_frame(uint32_t (*now)(), uint32_t start, int32_t next_tick) {
    for (;;) {
        int32_t tick = demo_tick(now(), start);
        if (frame_due(tick, next_tick)) return tick;
        curbuf = buf;
    }
}
