/*
 * Keeps the two frame buffers and the frame's settings, and puts them back to their start values.
 */
#include "demo/frame.h"
#include "assets/assets.h"
#include <cstring>

static constexpr frame_settings_t frame_settings_start = {0, false, false, 1.0f,    0, 0, 0,
                                                          0, false, 0.0f,  no_text, 0, 0, false};

frame_settings_t frame_settings = frame_settings_start;
alignas(32) uint8_t buf[frame_bytes];
alignas(32) uint8_t buf2[frame_bytes];
uint8_t *curbuf = buf;

video_record *frame_video() {
    // The remainder keeps the sign of video: were nvid 5, -1 would give -1 and pick entry 4.
    int32_t i = frame_settings.video % nvid;
    return &videot[i < 0 ? i + nvid : i];
}

void frame_reset() {
    std::memset(buf, 0, sizeof buf);
    std::memset(buf2, 0, sizeof buf2);
    curbuf = buf;
    frame_settings = frame_settings_start;
}
