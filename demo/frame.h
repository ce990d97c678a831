// The frame buffers, the buffer the blit shows, and the record that says
// what the frame being drawn shows. All owned by the frame loop.
#pragma once
#include "effects/frame_size.h"
#include <cstdint>

// The text strip that stands for no lettering.
constexpr int32_t no_text = 255;

struct frame_settings_t {
    int32_t video;  // index into videot, used modulo nvid
    bool tunnel;
    bool video_off;
    float video_speed;
    int32_t film;      // 0 or 1
    int32_t feedback;  // 0..3
    int32_t blox;      // 0..2
    int32_t blur;      // 0..3, blur runs when not 0
    bool warp;
    float param;
    int32_t text_strip;  // no_text or a strip of the lettering
    int32_t text_x, text_y;
    bool quit;  // end the run after this frame is shown

    bool operator==(const frame_settings_t &) const = default;
};

extern frame_settings_t frame_settings;
extern uint8_t buf[frame_bytes];
extern uint8_t buf2[frame_bytes];
extern uint8_t *curbuf;

// The videot entry the frame shows: frame_settings.video modulo nvid.
struct video_record;
video_record *frame_video();

// Back to the start-up values: both buffers black, curbuf naming buf, and
// frame_settings as it stands before the first frame.
void frame_reset();
