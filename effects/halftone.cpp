// Halftone and mosaic: their tables and the two effects.
#include "effects/halftone.h"

#include <algorithm>
#include <cmath>

// Fills a table of source indices and a table of dot thresholds ahead of time, so that drawing a
// frame takes little more than lookups. Each init function must run before its effect: an unfilled
// index table copies source pixel 0 everywhere, and an area of zero size draws no dots. The tables
// are shared globals that the drawing functions only read.
int32_t mosaic_table[frame_bytes];
int32_t halftone_kernel[7 * 7];
int32_t halftone_width, halftone_height;

void mosaic_init(int32_t size) {
    // Smaller tiles would never advance; larger ones would point outside
    // the frame.
    if (size < 1 || size > 150) return;
    // Size 150 is the limit because tile row 0 starts at source row 50 and its last line reads row
    // 50 + 149 = 199.
    for (int32_t j = 0, y0 = 0; y0 < frame_height; j++, y0 += size) {
        for (int32_t i = 0, x0 = 0; x0 < frame_width; i++, x0 += size) {
            // The tile's corner, pulled halfway toward the centre (160, 100).
            const int32_t a = -5000 + 50 * size * j;
            const int32_t c = -8000 + 50 * size * i;
            // 32160 is the centre, 100 * 320 + 160. With size 10 the first tile has a = -5000 and
            // c = -8000, giving 16080, which is row 50, column 80.
            const int32_t base = (a / 100) * frame_width + c / 100 + 32160;
            for (int32_t r = 0; r < size && y0 + r < frame_height; r++)
                for (int32_t k = 0; k < size && x0 + k < frame_width; k++)
                    mosaic_table[(y0 + r) * frame_width + x0 + k] = base + r * frame_width + k;
        }
    }
}

void mosaic(const uint8_t *src, uint8_t *dst) {
    for (int32_t i = 0; i < frame_bytes; i++) dst[i] = src[mosaic_table[i]];
}

void halftone_init(int32_t width, int32_t height) {
    halftone_width = width;
    halftone_height = height;
    for (int32_t dy = -3; dy <= 3; dy++) {
        for (int32_t dx = -3; dx <= 3; dx++) {
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            // The centre gets 21, a direct neighbour 106 and a diagonal one 142, so a brighter
            // mean lights pixels further out.
            halftone_kernel[(dy + 3) * 7 + dx + 3] = d > 3.5 ? -1 : static_cast<int32_t>((d + 0.25) * (256.0 / 3.0));
        }
    }
}

void halftone(uint8_t *dst, const uint8_t *src, int32_t gain) {
    uint8_t level[256];
    int32_t ramp[256];
    for (int32_t i = 0; i < 256; i++) {
        // 64 bits, since a large gain would overflow the 32-bit product.
        const int64_t p = static_cast<int64_t>(i) * gain;
        // A negative gain has no brightness to show: no dots.
        level[i] = p >= 65280 ? 255 : p <= 0 ? 0 : static_cast<uint8_t>(p / 255);
    }
    // Falls from 256 at j = 0 to 3 at j = 84; later entries are not read.
    for (int32_t j = 0; j < 256; j++) ramp[j] = (21760 - 256 * j) / 85;

    // The buffers are whole frames, so the dots never reach past them.
    const int32_t w = std::min(halftone_width, frame_width);
    const int32_t h = std::min(halftone_height, frame_height);
    if (h <= 0) return;
    for (int32_t cy = 0, row = 0; cy < h; cy += 5, row++) {
        for (int32_t cx = (row % 2) * 3; cx < w; cx += 6) {
            // Mean of the dot's four corner samples that lie in the frame.
            uint32_t sum = src[cy * frame_width + cx], n = 1;
            if (cx >= 3) {
                sum += src[cy * frame_width + cx - 3];
                n++;
            }
            if (cy >= 3) {
                sum += src[(cy - 3) * frame_width + cx];
                n++;
                if (cx >= 3) {
                    sum += src[(cy - 3) * frame_width + cx - 3];
                    n++;
                }
            }
            const int32_t g = level[sum / n];
            // Without this cut black areas would show dots: at g = 0 the centre would still gain
            // ramp[21] = 192.
            if (g < 4) continue;
            for (int32_t dy = -3; dy <= 3; dy++) {
                const int32_t y = cy + dy;
                if (y < 0 || y >= h) continue;
                for (int32_t dx = -3; dx <= 3; dx++) {
                    const int32_t x = cx + dx;
                    const int32_t t = halftone_kernel[(dy + 3) * 7 + dx + 3];
                    if (t == -1 || x < 0 || x >= w) continue;
                    uint8_t &out = dst[y * frame_width + x];
                    // With g = 128 the direct neighbours (106) turn white and the diagonals (142)
                    // gain ramp[14] = 213. Overlapping dots add up, capped at 255.
                    if (t < g)
                        out = 255;
                    else if (t < g + 85)
                        out = static_cast<uint8_t>(std::min(out + ramp[t - g], 255));
                }
            }
        }
    }
}
