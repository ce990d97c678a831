#include "demo/blit.h"
#include "demo/frame.h"
#include <bit>
#include <cstring>

uint16_t palette_table[256];

int32_t palette_level(int32_t g, int32_t step, int32_t offset) {
    int32_t c = g * step - offset;
    return c < 0 ? 0 : c > 255 ? 255 : c;
}

// The palette widened to words, so that a pair of screen pixels is two
// lookups, a shift and one 32-bit store. Rebuilt at every blit.
static uint32_t blit_wide[256];

// One row two pixels per store, the left one at the lower address; false
// when the row does not start on a word. Kept out of line so that the table
// stays a plain pointer in a register. Sixteen pixels a turn: the loop's own
// count, compare and branch come once for eight stores, and the stores of a
// turn can go out as two store-multiples.
[[gnu::noinline]] static bool blit_row_pairs(uint16_t *row, const uint8_t *src, const uint32_t *wide) {
    if ((uintptr_t)row % 4 != 0) return false;
    constexpr int left = std::endian::native == std::endian::little ? 0 : 16;
    uint32_t *out = (uint32_t *)__builtin_assume_aligned(row, 4);
    auto pair = [&](int k) { return wide[src[k]] << left | wide[src[k + 1]] << (16 - left); };
    for (const uint8_t *const end = src + frame_width; src != end; src += 16, out += 8) {
        const uint32_t a = pair(0), b = pair(2), c = pair(4), d = pair(6);
        out[0] = a, out[1] = b, out[2] = c, out[3] = d;
        const uint32_t e = pair(8), f = pair(10), g = pair(12), h = pair(14);
        out[4] = e, out[5] = f, out[6] = g, out[7] = h;
    }
    return true;
}

void blit_frame(const uint8_t *frame, uint8_t *pixels, int32_t pitch) {
    for (int32_t g = 0; g < 256; g++) blit_wide[g] = palette_table[g];
    for (int32_t r = 0; r < frame_height; r++) {
        uint16_t *row = (uint16_t *)(pixels + (r + letterbox_top) * pitch);
        const uint8_t *src = frame + r * frame_width;
        if (blit_row_pairs(row, src, blit_wide)) continue;
        for (int32_t x = 0; x < frame_width; x++) row[x] = palette_table[src[x]];
    }
}

void blit_frame_scaled(const uint8_t *frame, uint8_t *pixels, int32_t pitch, int32_t scale) {
    const size_t row_bytes = (size_t)frame_width * (size_t)scale * 2;
    for (int32_t r = 0; r < frame_height; r++) {
        uint8_t *first = pixels + (r + letterbox_top) * scale * pitch;
        uint16_t *out = (uint16_t *)first;
        const uint8_t *src = frame + r * frame_width;
        for (int32_t x = 0; x < frame_width; x++) {
            uint16_t c = palette_table[src[x]];
            for (int32_t k = 0; k < scale; k++) *out++ = c;
        }
        // The other rows of the block are copies of the first.
        for (int32_t k = 1; k < scale; k++) std::memcpy(first + k * pitch, first, row_bytes);
    }
}

void init_palette_rgb565(int32_t step, int32_t offset) {
    for (int32_t g = 0; g < 256; g++) {
        uint32_t c = (uint32_t)palette_level(g, step, offset);
        palette_table[g] = (uint16_t)((c >> 3) << 11 | (c >> 2) << 5 | (c >> 3));
    }
}
