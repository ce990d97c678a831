// The lettering overlay: stamps one strip of the lettering image onto a
// frame, jittered by a random row and drifting one column every 32 ticks.
#pragma once
#include <cstdint>

// Strip 0..10 of the embedded lettering at column x, row y of the 320x200
// frame dst, ORing its ink into the frame. Ink that would fall outside the
// frame is dropped; other strip numbers draw nothing.
void text_put(uint8_t *dst, int32_t x, int32_t y, int32_t strip, int32_t tick);

// The same from any image 207 pixels wide whose strips are given by rows
// (strip s covers rows[s] up to rows[s + 1]); pixels is the first pixel.
void text_put_image(uint8_t *dst, const uint8_t *pixels, const int32_t *rows, int32_t x, int32_t y, int32_t strip,
                    int32_t tick);
