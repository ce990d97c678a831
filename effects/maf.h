// Moving-average blur: a box filter of window length r along columns
// (vert_maf) or rows (horiz_maf), run as a sum of pre-divided levels so its
// cost does not depend on r. Owns the weight table.
#pragma once
#include <cstdint>

// maf_table[r][l] = l / r (r >= 1); row 0 holds 255 for every level.
extern int32_t maf_table[640][256];

void init_maf();
// Blurs the width x height region at (src_x, src_y) of src into the region
// at (dst_x, dst_y) of dst; both images have stride bytes per row and must be
// distinct. The window is clipped at the region's edges, each term still
// divided by r. spare is not read. An r outside 0..639 writes nothing.
void vert_maf(const uint8_t *src, uint8_t *dst, int32_t src_x, int32_t src_y, int32_t dst_x, int32_t dst_y,
              int32_t width, int32_t height, int32_t stride, int32_t spare, int32_t r);
// vert_maf of the region at (x, y) of src into the same region of dst, with
// the result also written back over the source region, in one sweep where
// it can: the frame loop's blur, which leaves the picture in both images.
void vert_maf_back(uint8_t *src, uint8_t *dst, int32_t x, int32_t y, int32_t width, int32_t height, int32_t stride,
                   int32_t r);
// vert_maf_back where only src must come out blurred: the region of scratch
// (an image like src) may be left as it was or hold anything. Where the
// blur can run a word at a time it writes src alone, which spares a frame's
// worth of stores when the caller overwrites scratch anyway.
void vert_maf_over(uint8_t *src, uint8_t *scratch, int32_t x, int32_t y, int32_t width, int32_t height, int32_t stride,
                   int32_t r);
void horiz_maf(const uint8_t *src, uint8_t *dst, int32_t src_x, int32_t src_y, int32_t dst_x, int32_t dst_y,
               int32_t width, int32_t height, int32_t stride, int32_t spare, int32_t r);
