// The tunnel: lens tables in floating point once, then integer work per pixel.
#include "effects/tunnel.h"
#include "assets/assets.h"
#include "effects/words.h"
#include <bit>
#include <cmath>
#include <cstring>

float cos_table[frame_height];
float sin_table[frame_width];
int32_t muunnos[frame_bytes];

// The lens as the pixel loops read it. Only the low 16 bits of an entry
// matter, and along a row neighbouring pixels map to neighbouring texels, so
// the steps from one entry to the next (mod 65536) are few, and the steps of
// two pixels side by side fewer than 256 pairs: each pair of pixels keeps a
// one-byte code of its two steps, a row's first pixel the step 0 from the
// row's first entry. A frame reads an eighth of muunnos's bytes. A lens with
// more than 256 distinct pairs is read from muunnos itself.
//
// The word of a pair whose pixels step by s0 and s1 holds s0 in its top half
// and s0 + s1 in its bottom half. With the index of the pixel before the pair
// in the top half of `at` and nothing below it, at + word has the first
// pixel's index on top (the bottom half cannot carry into it) and
// at + (word << 16) the second's, with nothing below: an add a pixel.
static uint8_t tunnel_pair_codes[frame_bytes / 2];
static uint32_t tunnel_row_first[frame_height];  // in the top half of a word
static bool tunnel_coded = false;

// The words the pixel loops read, in one table so that one register reaches
// them all: the pair words by code; per call with an added picture, its
// levels by nibble pair; in threshold mode what turns those levels into
// their capped sums with 150 (below).
enum { tunnel_pairs_at = 0, tunnel_sums_at = 256, tunnel_flips_at = 512 };
static uint32_t tunnel_words[768];

static void tunnel_encode() {
    int32_t count = 0;
    auto code_of = [&](uint32_t pair) -> int32_t {
        for (int32_t c = 0; c < count; c++)
            if (tunnel_words[tunnel_pairs_at + c] == pair) return c;
        if (count == 256) return -1;
        tunnel_words[tunnel_pairs_at + count] = pair;
        return count++;
    };
    tunnel_coded = false;
    for (int32_t i = 0; i < frame_height; i++) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(muunnos + frame_width * i);
        tunnel_row_first[i] = row[0] << 16;
        for (int32_t j = 0; j < frame_width; j += 2) {
            const uint32_t s0 = j == 0 ? 0 : row[j] - row[j - 1], s1 = row[j + 1] - row[j];
            const int32_t c = code_of(s0 << 16 | ((s0 + s1) & 0xffff));
            if (c < 0) return;
            tunnel_pair_codes[(frame_width * i + j) / 2] = static_cast<uint8_t>(c);
        }
    }
    tunnel_coded = true;
}

void init_tunneli() {
    for (int32_t i = 0; i < frame_height; i++)
        cos_table[i] = static_cast<float>(std::cos(static_cast<double>(i) * 0.01) * 0.1);
    for (int32_t j = 0; j < frame_width; j++)
        sin_table[j] = static_cast<float>(std::sin(static_cast<double>(j) * 0.1) * 0.05);

    // Single precision throughout, as the target computes it: the indices
    // are pinned to the exact rounding of these float operations.
    for (int32_t i = 0; i < frame_height; i++) {
        float a = cos_table[i] + 1.0f;
        for (int32_t j = 0; j < frame_width; j++) {
            float d = a + sin_table[j];
            int32_t &entry = muunnos[i * frame_width + j];
            if (d == 0.0f) {
                entry = 0;
                continue;
            }
            float e = 1.0f / d;
            int32_t u = static_cast<int32_t>(static_cast<float>(j - 160) * e + 160.0f);
            int32_t v = static_cast<int32_t>(static_cast<float>(i - 100) * e + 100.0f);
            entry = v < 256 ? u + 256 * v : u + 256 * (v - 256);
        }
    }
    tunnel_encode();
}

// The level of a texel in threshold mode: 150 or 0, or as a mask of 255 or 0
// where an added picture picks each pixel's sum by it: the flips of a nibble
// pair turn its levels into their capped sums with 150, so that the pixels
// are levels ^ (flips & mask).
static uint8_t tunnel_levels[256];
// The tables reached through pointers the compiler cannot see through, so
// the pixel loops keep each in a register of its own instead of working
// every access out from a base shared with other tables.
static const uint32_t *volatile tunnel_words_at = tunnel_words;
static const uint8_t *volatile tunnel_levels_at = tunnel_levels;

// The pixel loops go four pixels to a word where the lens has its codes and
// the frame starts on a word, byte by byte elsewhere.
static bool tunnel_by_words(const uint8_t *dst) { return tunnel_coded && words_aligned(dst); }

// The added picture byte by byte, for the frames drawn without the codes.
static void tunnel_add_bytes(uint8_t *dst, const tunnel_added_t *added) {
    for (int32_t b = 0; b < frame_bytes / 8; b++, dst += 8) {
        const uint32_t lo = added->lo[b], hi = added->hi[b];
        uint8_t level[8];
        std::memcpy(level, &added->levels[(lo & 15) | (hi & 15) << 4], 4);
        std::memcpy(level + 4, &added->levels[lo >> 4 | (hi & 0xf0)], 4);
        for (int32_t k = 0; k < 8; k++) {
            const int32_t sum = dst[k] + level[k];
            dst[k] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
        }
    }
}

// The index is 16 bits: the low half of the sum tiles the texture both
// ways. Entries, steps and offset are added in the top half of a word,
// where the carry out of the index falls off by itself, and the index is the
// top half. With Leveled the texel goes through the level table; with Added
// the added picture's levels join the pixels before they are stored.
//
// Eight pixels at a time: their four pair codes are loaded before the steps
// they pick, and those before the first index is worked out, so that no load
// is waited for by the next instruction, and the texel loads of four pixels
// follow one another while the first results come in; the pixels go out
// four to a store.
template <bool Leveled, bool Added>
static void tunnel_pixels(uint8_t *dst, const uint8_t *texels, uint32_t offset, const tunnel_added_t *added) {
    const uint8_t *level = tunnel_levels_at;
    auto texel = [=](uint32_t at) -> uint32_t { return Leveled ? level[texels[at >> 16]] : texels[at >> 16]; };
    const uint32_t top = offset << 16;
    if (!tunnel_by_words(dst)) {
        for (int32_t k = 0; k < frame_bytes; k++)
            dst[k] = static_cast<uint8_t>(texel(top + (static_cast<uint32_t>(muunnos[k]) << 16)));
        if (Added) tunnel_add_bytes(dst, added);
        return;
    }
    // Byte j of a word in memory is lane j here, whatever the byte order.
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr int lane1 = little ? 8 : 16, lane2 = little ? 16 : 8, lane3 = little ? 24 : 0, lane0 = little ? 0 : 24;
    const uint8_t *code = tunnel_pair_codes;
    const uint32_t *words = tunnel_words_at;
    const uint8_t *lo = nullptr, *hi = nullptr;
    if constexpr (Added) lo = added->lo, hi = added->hi;
    // Four pixels from the index before them, their pair words and the
    // nibble pair n of the added picture.
    auto four = [&](uint32_t &at, uint32_t w0, uint32_t w1, uint32_t n) {
        const uint32_t a0 = at + w0, a1 = at + (w0 << 16), a2 = a1 + w1;
        at = a1 + (w1 << 16);
        uint32_t t0 = texels[a0 >> 16], t1 = texels[a1 >> 16], t2 = texels[a2 >> 16], t3 = texels[at >> 16];
        words_loads_together(t0, t1, t2, t3);
        if constexpr (Leveled) {
            t0 = level[t0], t1 = level[t1], t2 = level[t2], t3 = level[t3];
            words_loads_together(t0, t1, t2, t3);
        }
        uint32_t sum = 0, flips = 0;
        if constexpr (Added) {
            const uint32_t *entry = words + n;
            sum = entry[tunnel_sums_at];
            if (Leveled) flips = entry[tunnel_flips_at];
        }
        // Lane by lane, so that the compiler neither regroups the lanes nor
        // starts afresh with a shift of its own; the added levels are loaded
        // before the lanes meet, so that they are in when used.
        uint32_t w = t0 << lane0 | t1 << lane1;
        __asm__("" : "+r"(w), "+r"(sum), "+r"(flips));
        w |= t2 << lane2;
        __asm__("" : "+r"(w));
        w |= t3 << lane3;
        if constexpr (Added && Leveled) return sum ^ (flips & w);
        if constexpr (Added && !Leveled) return sum ? words_add_capped(w, sum) : w;
        return w;
    };
    // The index of the last pixel drawn, in the top half.
    uint32_t at = 0;
    auto eight = [&](uint8_t *out) {
        uint32_t c0 = code[0], c1 = code[1], x = 0, y = 0;
        if constexpr (Added) {
            uint32_t a = *lo++, b = *hi++;
            words_loads_together(c0, c1, a, b);
            // A nibble of each frame in the two halves of an index.
            uint32_t b_low = b & 15;
            __asm__("" : "+r"(b_low));
            x = (a & 15) | b_low << 4, y = a >> 4 | (b & 0xf0);
        }
        words_store(out, four(at, words[c0], words[c1], x));
        // The second four pixels start when the first are out, so that
        // their values need no registers at the same time.
        __asm__("" : "+r"(at), "+r"(code));
        words_store(out + 4, four(at, words[code[2]], words[code[3]], y));
        code += 4;
        __asm__("" : "+r"(at), "+r"(code));
    };
    // Sixteen pixels a turn, so that the loop's own instructions come once
    // for four stores.
    for (int32_t i = 0; i < frame_height; i++) {
        at = top + tunnel_row_first[i];
        for (uint8_t *const end = dst + frame_width; dst != end; dst += 16) {
            eight(dst);
            eight(dst + 8);
        }
    }
}

void tunnel_plain(uint8_t *dst, const uint8_t *texels, uint32_t offset, const tunnel_added_t *added) {
    if (added) {
        std::memcpy(tunnel_words + tunnel_sums_at, added->levels, 256 * sizeof(uint32_t));
        tunnel_pixels<false, true>(dst, texels, offset, added);
    } else {
        tunnel_pixels<false, false>(dst, texels, offset, nullptr);
    }
}

// The comparison with the threshold becomes a 256-entry table per call, so
// the pixel loop is the plain one plus a lookup. Under an added picture the
// table gives a mask, and the sums with 150 (each capped, lane by lane) are
// worked out once per call for each of the picture's 256 nibble pairs.
void tunnel_threshold(uint8_t *dst, const uint8_t *texels, uint32_t offset, int32_t threshold,
                      const tunnel_added_t *added) {
    const bool masked = added && tunnel_by_words(dst);
    for (int32_t t = 0; t < 256; t++) tunnel_levels[t] = threshold < t ? (masked ? 255 : 150) : 0;
    if (!added) {
        tunnel_pixels<true, false>(dst, texels, offset, nullptr);
        return;
    }
    for (int32_t n = 0; n < 256; n++) {
        const uint32_t sum = added->levels[n];
        tunnel_words[tunnel_sums_at + n] = sum;
        tunnel_words[tunnel_flips_at + n] = sum ^ words_add_capped(sum, 0x96969696u);
    }
    tunnel_pixels<true, true>(dst, texels, offset, added);
}

// The frame's one sine stays out here, away from the pixel loops.
void tunnel_draw(uint8_t *dst, const uint8_t *texels, int32_t tick, int32_t threshold, const tunnel_added_t *added) {
    int32_t du = static_cast<int32_t>(static_cast<int64_t>(tick) * 2 % 256);
    double swing = (std::sin(static_cast<double>(tick) * 0.01) + 1.0) * 100.0;
    int32_t dv = static_cast<int32_t>(swing) % 256;
    uint32_t offset = static_cast<uint32_t>(256 * dv + du);
    if (threshold == 0)
        tunnel_plain(dst, texels, offset, added);
    else
        tunnel_threshold(dst, texels, offset, threshold, added);
}

void tunneli(uint8_t *dst, int32_t tick, int32_t threshold, const tunnel_added_t *added) {
    tunnel_draw(dst, texture + tga_header_bytes, tick, threshold, added);
}
