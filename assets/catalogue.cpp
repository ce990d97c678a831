#include "assets/assets.h"

const int32_t text_strip_rows[12] = {0, 33, 60, 88, 124, 148, 178, 203, 230, 264, 302, 335};

// Frame offsets of each clip inside orvalis_clips, in frames.
#define CLIP(first, count) {0.0f, "", orvalis_clips + (first) * video_frame_bytes, (count)}
video_record videot[10] = {
    CLIP(0, 63),  CLIP(63, 35),  CLIP(98, 10),  CLIP(108, 20), CLIP(128, 45),
    CLIP(173, 80), CLIP(253, 80), CLIP(333, 80), CLIP(413, 80), CLIP(493, 80),
};
#undef CLIP

int32_t nvid = 10;
