// Halftone and mosaic: two table-driven effects on 320x200 frames. The mosaic
// shows tiles of the picture pulled halfway toward the centre; the halftone
// turns brightness into a staggered grid of soft white dots. Owns both tables.
#pragma once
#include "effects/frame_size.h"
#include <cstdint>

extern int32_t mosaic_table[frame_bytes];  // source index shown by each pixel
extern int32_t halftone_kernel[7 * 7];     // dot thresholds, -1 outside the dot
extern int32_t halftone_width, halftone_height;

// Builds the mosaic for tiles of size x size pixels. A size outside 1..150
// leaves the table as it was.
void mosaic_init(int32_t size);
// dst[i] = src[mosaic_table[i]]; the buffers must differ.
void mosaic(const uint8_t *src, uint8_t *dst);
// Stores the size of the area the dots cover (halftone cuts it to the
// 320x200 frame) and builds the kernel.
void halftone_init(int32_t width, int32_t height);
// Draws dots for src onto dst, brightening what is there; gain 255 keeps
// the levels, more brightens.
void halftone(uint8_t *dst, const uint8_t *src, int32_t gain);
