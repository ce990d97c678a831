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
// The blocks of blox whose top row is y0 (a multiple of size below 200),
// rows y0..y0+size-1 cut at the frame: blox is these bands top to bottom.
void blox_band(uint8_t *frame, int32_t size, int32_t gain, int32_t bias, int32_t y0);
// Wandering scratch, specks and a dust patch for demo tick t (0 and up; a
// negative tick does nothing).
void noise(uint8_t *frame, int32_t t);
// Where noise puts tick t's marks, worked out once: the scratch's column
// (-1 for none), the specks' offsets, the dust patch's top-left offset
// (below 62720) and its pattern (null for a negative tick: no marks).
struct noise_spots {
    int32_t scratch;
    int32_t specks;
    int32_t speck[19];
    int32_t origin;
    const uint8_t *pattern;
};
noise_spots noise_place(int32_t t);
// The pixel work of noise, on rows y0..y1-1 alone: noise over rows taken in
// bands, in any order, marks the frame as noise does.
void noise_rows(uint8_t *frame, const noise_spots &s, int32_t y0, int32_t y1);
// Writes all of dst: src as a film frame with borders, sprocket holes and a
// black bar, rolled by position frame heights.
void filmi(uint8_t *dst, const uint8_t *src, float position);
// The roll of filmi's strip, in rows (-199..199), for a film position.
int32_t filmi_roll(float position);
// The pixel work of filmi for a roll of s rows (-199..199).
void filmi_rows(uint8_t *dst, const uint8_t *src, int32_t s);
// The rows of filmi_rows that show source rows q0..q1-1, and with q0 0 those
// that show none: bands that cover 0..199 write all of dst, each band
// reading only its own source rows.
void filmi_band(uint8_t *dst, const uint8_t *src, int32_t s, int32_t q0, int32_t q1);
