/*
 * Runs each frame in a fixed order: timeline_apply rewrites the quit flag every time, so events
 * are handled after it for a key's quit to last.
 */
#include "demo/show.h"
#include "demo/frame.h"
#include "demo/pipeline.h"
#include "demo/startup.h"
#include "demo/timeline.h"
#include <cstdio>

void show_begin() {
    std::puts("Orvalis...");
    build_effect_tables();
}

void show_clock_started() { timeline_reset(); }

bool show_step(int32_t tick, int32_t pos, void (*handle_events)(), void (*present)(const uint8_t *frame)) {
    timeline_apply(tick, pos);
    handle_events();
    effect_pipeline(tick);
    present(curbuf);
    curbuf = buf;
    return frame_settings.quit;
}
