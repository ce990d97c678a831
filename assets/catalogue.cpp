/*
 * Points ten clip records into the one orvalis_clips block, so no frame is copied and a rewind
 * touches only the positions.
 */
#include "assets/assets.h"

const int32_t text_strip_rows[12] = {
    text_strip_row_values[0], text_strip_row_values[1], text_strip_row_values[2],  text_strip_row_values[3],
    text_strip_row_values[4], text_strip_row_values[5], text_strip_row_values[6],  text_strip_row_values[7],
    text_strip_row_values[8], text_strip_row_values[9], text_strip_row_values[10], text_strip_row_values[11],
};

// Frame offsets of each clip inside orvalis_clips, in frames.
#define CLIP(first, count) \
    { 0.0f, "", orvalis_clips + (first)*video_frame_bytes, (count) }
// Each first is the sum of the counts before it: 63 + 35 = 98 for the third clip, and 493 + 80
// ends at video_total_frames.
video_record videot[10] = {
    CLIP(0, 63),   CLIP(63, 35),  CLIP(98, 10),  CLIP(108, 20), CLIP(128, 45),
    CLIP(173, 80), CLIP(253, 80), CLIP(333, 80), CLIP(413, 80), CLIP(493, 80),
};
#undef CLIP

int32_t nvid = 10;

void videot_reset() {
    for (video_record &v : videot) v.position = 0.0f;
}
