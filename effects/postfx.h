// Late post-effects on a 320x200 frame: block brightening (blox), film dust
// and scratches (noise) and the rolling film strip (filmi). No state between
// calls. Owns the two dust patterns.
#pragma once
#include <cstdint>

// 4x4 dust specks, row by row; a nonzero byte is a dust pixel.
extern const uint8_t dust_pattern_a[16];
extern const uint8_t dust_pattern_b[16];

// Raises every size x size block by ((sum * gain) / 255) / count + bias of its
// one-in-nine sampled levels, capped at 255. Blocks at the right and bottom
// edges are cut at the frame. A size below 1 does nothing.
void blox(uint8_t *frame, int32_t size, int32_t gain, int32_t bias);
// Wandering scratch, specks and a dust patch for demo tick t (0 and up; a
// negative tick does nothing).
void noise(uint8_t *frame, int32_t t);
// The pixel work of noise: the scratch halves column col of every row; the
// marks are tick t's specks and the dust patch with its top-left pixel at
// offset origin (below 62720).
void noise_scratch(uint8_t *frame, int32_t col);
void noise_marks(uint8_t *frame, int32_t t, int32_t origin);
// Writes all of dst: src as a film frame with borders, sprocket holes and a
// black bar, rolled by position frame heights.
void filmi(uint8_t *dst, const uint8_t *src, float position);
// The pixel work of filmi for a roll of s rows (-199..199).
void filmi_rows(uint8_t *dst, const uint8_t *src, int32_t s);
