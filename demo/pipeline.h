// The effect pipeline: draws the frame that frame_settings describes into buf
// (and buf2), the effects in their fixed order, and leaves curbuf naming the
// buffer to show. No state of its own: the timers come from the timeline.
#pragma once
#include <cstdint>

// The blur window of the frame: 10..60 rows, breathing with the tick.
int32_t blur_radius(int32_t tick);
// The film strip's roll for the frame's settings.
float film_position(int32_t tick);

// The frame's first steps into buf: the tunnel when the settings ask for
// it, then the video drawn over buf, or added onto the tunnel. Added, it
// joins the tunnel's pixels as they are drawn, in one pass.
void tunnel_and_video(int32_t tick);
// The lettering strip the settings name at their place, or nothing.
void text_frame(int32_t tick);
// The frame's blur of buf when the settings ask for one. It leaves the
// picture in buf2 too, unless the film strip, which covers all of buf2,
// comes after it and curbuf names buf, so that nothing reads buf2 before
// the film.
void blur_frame(int32_t tick);
// Feedback, blox, dust and film strip for demo tick tick, the frame's last
// steps, each as the settings ask; with the film, curbuf names buf2
// afterwards.
void post_effects(int32_t tick);

// One step of the frame: the name the step-by-step benchmark counts it by,
// and what it draws for demo tick tick (nothing where the frame's settings
// leave its effects out).
struct pipeline_step {
    const char *name;
    void (*draw)(int32_t tick);
};
// The frame's steps in their fixed order: tunnel and video, lettering,
// blur, then feedback, blox, dust and film. The show, the capture and the
// benchmarks all draw through this table, so a new effect joins the frame
// here and nowhere else.
inline constexpr pipeline_step pipeline_steps[] = {
    {"tunnel", tunnel_and_video},
    {"text", text_frame},
    {"blur", blur_frame},
    {"post", post_effects},
};

// Every step of pipeline_steps for demo tick tick; with the film, curbuf
// names buf2 afterwards.
void effect_pipeline(int32_t tick);
