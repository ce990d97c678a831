// The effect pipeline: draws the frame that frame_settings describes into buf
// (and buf2), the effects in their fixed order, and leaves curbuf naming the
// buffer to show. No state of its own: the timers come from the timeline.
#pragma once
#include <cstdint>

// The blur window of the frame: 10..60 rows, breathing with the tick.
int32_t blur_radius(int32_t tick);
// The frame's blur of buf, for demo tick tick. It leaves the picture in buf2
// too, unless the film strip, which covers all of buf2, comes after it and
// curbuf names buf, so that nothing reads buf2 before the film.
void blur_frame(int32_t tick);
// The film strip's roll for the frame's settings.
float film_position(int32_t tick);

// The frame's first two steps into buf: the tunnel when the settings ask for
// it, then the video drawn over buf, or added onto the tunnel. Added, it
// joins the tunnel's pixels as they are drawn, in one pass.
void tunnel_and_video(int32_t tick);

// Feedback, blox, dust and film strip for demo tick tick, the frame's last
// steps; with the film, curbuf names buf2 afterwards.
void post_effects(int32_t tick);

// Tunnel, video, lettering, blur, feedback, blox, dust and film for demo tick
// tick; with the film, curbuf names buf2 afterwards.
void effect_pipeline(int32_t tick);
