#include "demo/timeline.h"
#include "demo/frame.h"

void timeline_reset() {}

void timeline_step(int32_t) {
    frame_settings = {0, false, false, 1.0f, 0, 0, 0, 0, false, 0.0f, 255, 0, 0, false};
}

void effect_pipeline(int32_t) { curbuf = buf; }
