#include "demo/blit.h"
#include "demo/frame.h"
#include "effects/words.h"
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

// Eight pixels from src, the first of them given, as four words at out;
// with Touch the byte at src[16] is read (and returned) once the eight are
// worked out, before they are stored. The bytes are read four together and
// their words looked up four together, so that no load waits for the one
// before it.
template <bool Touch>
[[gnu::always_inline]] static inline uint32_t blit_eight(uint32_t *out, const uint8_t *src, uint32_t p0,
                                                         const uint32_t *wide) {
    constexpr int left = std::endian::native == std::endian::little ? 0 : 16;
    uint32_t p1 = src[1], p2 = src[2], p3 = src[3], p4 = src[4], p5 = src[5], p6 = src[6], p7 = src[7];
    words_loads_together(p1, p2, p3, p4);
    words_loads_together(p5, p6, p7, p0);
    p0 = wide[p0], p1 = wide[p1], p2 = wide[p2], p3 = wide[p3];
    words_loads_together(p0, p1, p2, p3);
    p4 = wide[p4], p5 = wide[p5], p6 = wide[p6], p7 = wide[p7];
    words_loads_together(p4, p5, p6, p7);
    uint32_t a = p0 << left | p1 << (16 - left), b = p2 << left | p3 << (16 - left);
    uint32_t c = p4 << left | p5 << (16 - left), d = p6 << left | p7 << (16 - left);
    uint32_t next = 0;
    if (Touch) {
        next = src[16];
        __asm__("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d), "+r"(next));
    }
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
    return next;
}

// One row two pixels per store, the left one at the lower address; false
// when the row does not start on a word. Kept out of line so that the table
// stays a plain pointer in a register. Sixteen pixels a turn: the loop's own
// count, compare and branch come once for eight stores.
//
// The target's cache does not fetch a line on a write, so the screen's words
// queue in its write buffer, and a read that misses waits until that has
// drained. The first pixel of the next sixteen is read when the first eight
// of a turn are worked out and not yet stored: the last turn's stores have
// drained meanwhile, and the line it starts, when it misses, comes in at
// once.
[[gnu::noinline]] static bool blit_row_pairs(uint16_t *row, const uint8_t *src, const uint32_t *wide) {
    if ((uintptr_t)row % 4 != 0) return false;
    uint32_t *out = (uint32_t *)__builtin_assume_aligned(row, 4);
    uint32_t first = src[0];
    for (const uint8_t *const last = src + frame_width - 16; src != last; src += 16, out += 8) {
        const uint32_t next = blit_eight<true>(out, src, first, wide);
        blit_eight<false>(out + 4, src + 8, src[8], wide);
        first = next;
    }
    blit_eight<false>(out, src, first, wide);
    blit_eight<false>(out + 4, src + 8, src[8], wide);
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
