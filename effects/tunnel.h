// The textured tunnel: the per-pixel lens tables built once at start-up and
// the per-frame renderer that slides the 256x256 texture under the lens,
// as grey levels or as a two-level picture.
#pragma once
#include "effects/frame_size.h"
#include <cstdint>

extern float cos_table[frame_height];  // cos(0.01 i) * 0.1 per frame row
extern float sin_table[frame_width];   // sin(0.1 j) * 0.05 per frame column
extern int32_t muunnos[frame_bytes];   // texture index u + 256 v of each pixel before motion

void init_tunneli();

// Fills all of the 320x200 frame dst from the embedded texture: threshold 0
// draws the texels, any other value 150 where threshold < texel, else 0.
void tunneli(uint8_t *dst, int32_t tick, int32_t threshold);

// The same picture taken from any 65536 texels (256 rows of 256).
void tunnel_draw(uint8_t *dst, const uint8_t *texels, int32_t tick, int32_t threshold);
// The pixel loops of tunnel_draw for a texture offset 256 dv + du: the
// texels, or 150 where threshold < texel and 0 elsewhere.
void tunnel_plain(uint8_t *dst, const uint8_t *texels, uint32_t offset);
void tunnel_threshold(uint8_t *dst, const uint8_t *texels, uint32_t offset, int32_t threshold);
