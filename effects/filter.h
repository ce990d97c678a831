// Feedback filter: blends each frame with a magnified (and optionally turned)
// history of the previous filtered frames, so moving content leaves glowing
// trails. Owns the three blend tables, the row offset table and the history.
#pragma once
#include "effects/frame_size.h"
#include <cstdint>

extern uint8_t kerto_taulu1[256 * 256];  // [h * 256 + f]: f/5 + 9h/10, capped at 255
extern uint8_t kerto_taulu2[256 * 256];  // h/2 + f/2
extern uint8_t kerto_taulu3[256 * 256];  // f/10 + 9h/10
extern int32_t kertaa_320[256];          // 320 * k, the offset of frame row k
extern uint8_t old_kokko[frame_bytes];   // the history image
extern int32_t kokko_first_call;         // 1 until the first filter_kokko call

// Builds the blend tables and kertaa_320. The tables are read-only after
// it: a caller that writes into one calls filter_tables_changed() before
// the next filter_kokko, which otherwise keeps using what it read before.
void init_filter();
void filter_tables_changed();
// Blends frame (320x200) with the history through the table picked by table
// (0: kerto_taulu1, 1: kerto_taulu2, else kerto_taulu3), then resamples the
// blended frame into the history with the 8.8 step zoom turned by angle
// degrees. tick is not used.
void filter_kokko(uint8_t *frame, int32_t tick, int32_t zoom, int32_t angle, int32_t table);
// filter_kokko in steps, so that the rows it is done with can be worked on
// while they are still in the cache: filter_kokko_start takes the call's
// arguments, and filter_kokko_settle(rows) carries the sweep on until frame
// rows 0..rows-1 are final (blended, and no longer read by the resampler)
// or the sweep is over. The history is complete once rows is 200; until
// then nothing else may write the frame's rows beyond those settled, nor the
// history.
void filter_kokko_start(uint8_t *frame, int32_t zoom, int32_t angle, int32_t table);
void filter_kokko_settle(int32_t rows);
void clear_old_kokko();
// Back to the start-up values: the history black and kokko_first_call 1, so
// the next filter_kokko builds its tables afresh.
void filter_reset();
// The blend step of filter_kokko: frame[k] = blend[history[k] * 256 + frame[k]].
void filter_blend(uint8_t *frame, const uint8_t *blend);
// Resamples the 320x200 frame src into dst (width x height bytes) about the
// fixed point (160, 120). Samples outside the source leave dst unchanged.
// Zooms are 8.8 steps of at most a few source pixels (well under 65536).
void rotate_kokko(uint8_t *dst, const uint8_t *src, int32_t width, int32_t height, int32_t zoom_x, int32_t zoom_y,
                  int32_t angle);
// The pixel loop of rotate_kokko: output row y starts at the 8.8 source
// position (r0 + y cy, c0 + y sx) and each pixel steps by (sy, cx).
void rotate_kokko_rows(uint8_t *dst, const uint8_t *src, int32_t width, int32_t height, int32_t r0, int32_t c0,
                       int32_t cx, int32_t sy, int32_t sx, int32_t cy);
