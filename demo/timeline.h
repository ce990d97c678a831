// The choreography: from the music position to the frame's settings and
// scene events, then the effects of the frame in their fixed order.
#pragma once
#include <cstdint>

void timeline_reset();              // start values of the timeline memories
void timeline_step(int32_t tick);   // fills frame_settings, fires events
void effect_pipeline(int32_t tick); // draws the frame, leaves curbuf set
