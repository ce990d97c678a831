#include "demo/frame.h"

frame_settings_t frame_settings = {0, false, false, 1.0f, 0, 0, 0, 0, false, 0.0f, 255, 0, 0, false};
alignas(32) uint8_t buf[frame_bytes];
alignas(32) uint8_t buf2[frame_bytes];
uint8_t *curbuf = buf;
