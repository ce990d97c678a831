// The textured tunnel: the per-pixel lens tables built once at start-up and
// the per-frame renderer that slides the 256x256 texture under the lens,
// as grey levels or as a two-level picture, with a one-bit picture (the
// video's) optionally added onto it in the same pass.
#pragma once
#include "effects/frame_size.h"
#include <cstdint>

extern float cos_table[frame_height];  // cos(0.01 i) * 0.1 per frame row
extern float sin_table[frame_width];   // sin(0.1 j) * 0.05 per frame column
extern int32_t muunnos[frame_bytes];   // texture index u + 256 v of each pixel before motion

// A picture added onto the tunnel's pixels, capped at 255, as they are drawn:
// byte b of lo and of hi (frame_bytes / 8 of each) stands for the pixels
// 8b..8b + 7 of the frame, bit k for pixel 8b + k. The four pixels of a
// nibble add the four levels in memory order of the word
// levels[lo nibble | hi nibble << 4], the low nibbles for 8b..8b + 3, the
// high ones for 8b + 4..8b + 7.
struct tunnel_added_t {
    const uint8_t *lo, *hi;
    const uint32_t *levels;  // 256 words
};

void init_tunneli();

// Fills all of the 320x200 frame dst from the embedded texture: threshold 0
// draws the texels, any other value 150 where threshold < texel, else 0;
// then adds the added picture, when there is one.
void tunneli(uint8_t *dst, int32_t tick, int32_t threshold, const tunnel_added_t *added = nullptr);

// The same picture taken from any 65536 texels (256 rows of 256).
void tunnel_draw(uint8_t *dst, const uint8_t *texels, int32_t tick, int32_t threshold,
                 const tunnel_added_t *added = nullptr);
// The pixel loops of tunnel_draw for a texture offset 256 dv + du: the
// texels, or 150 where threshold < texel and 0 elsewhere.
void tunnel_plain(uint8_t *dst, const uint8_t *texels, uint32_t offset, const tunnel_added_t *added);
void tunnel_threshold(uint8_t *dst, const uint8_t *texels, uint32_t offset, int32_t threshold,
                      const tunnel_added_t *added);
