// The tunnel: lens tables in floating point once, then integer work per pixel.
#include "effects/tunnel.h"
#include "assets/assets.h"
#include "effects/words.h"
#include <bit>
#include <cmath>

float cos_table[frame_height];
float sin_table[frame_width];
int32_t muunnos[frame_bytes];

// The lens as the pixel loops read it. Only the low 16 bits of an entry
// matter, and along a row neighbouring pixels map to neighbouring texels, so
// the steps from one entry to the next (mod 65536) are few: each pixel keeps
// a one-byte code of its step, a row's first pixel the code of step 0 from
// the row's first entry. A frame reads a quarter of muunnos's bytes. A lens
// with more than 256 distinct steps is read from muunnos itself.
alignas(4) static uint8_t tunnel_codes[frame_bytes];
static uint32_t tunnel_steps[256];               // by code, in the top half of a word
static uint32_t tunnel_row_first[frame_height];  // in the top half of a word
static bool tunnel_coded = false;

static void tunnel_encode() {
    int32_t count = 0;
    auto code_of = [&](uint32_t step) -> int32_t {
        for (int32_t c = 0; c < count; c++)
            if (tunnel_steps[c] == step) return c;
        if (count == 256) return -1;
        tunnel_steps[count] = step;
        return count++;
    };
    tunnel_coded = false;
    for (int32_t i = 0; i < frame_height; i++) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(muunnos + frame_width * i);
        tunnel_row_first[i] = row[0] << 16;
        for (int32_t j = 0; j < frame_width; j++) {
            const int32_t c = code_of(j == 0 ? 0 : (row[j] - row[j - 1]) << 16);
            if (c < 0) return;
            tunnel_codes[frame_width * i + j] = static_cast<uint8_t>(c);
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

// The tables reached through pointers the compiler cannot see through, so
// the pixel loops keep each in a register of its own instead of working
// every access out from a base shared with other tables.
static uint8_t tunnel_levels[256];
static const uint32_t *volatile tunnel_steps_at = tunnel_steps;
static const uint8_t *volatile tunnel_levels_at = tunnel_levels;

// The index is 16 bits: the low half of the sum tiles the texture both
// ways. Entries, steps and offset are added in the top half of a word,
// where the carry out of the index falls off by itself, and the index is the
// top half. With Leveled the texel goes through the level table.
//
// Four pixels at a time: their codes come in one word load and their levels
// go out in one word store, so no byte load's result is waited for before
// the step it picks is fetched, and the texel loads of the four pixels follow
// one another while the first results come in.
template <bool Leveled>
static void tunnel_pixels(uint8_t *dst, const uint8_t *texels, uint32_t offset) {
    const uint8_t *level = tunnel_levels_at;
    auto texel = [=](uint32_t at) -> uint32_t { return Leveled ? level[texels[at >> 16]] : texels[at >> 16]; };
    const uint32_t hi = offset << 16;
    if (!tunnel_coded || !words_aligned(dst)) {
        for (int32_t k = 0; k < frame_bytes; k++)
            dst[k] = static_cast<uint8_t>(texel(hi + (static_cast<uint32_t>(muunnos[k]) << 16)));
        return;
    }
    // Byte j of a word in memory is lane j here, whatever the byte order.
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr int lane1 = little ? 8 : 16, lane2 = little ? 16 : 8, lane3 = little ? 24 : 0, lane0 = little ? 0 : 24;
    const uint8_t *code = tunnel_codes;
    const uint32_t *steps = tunnel_steps_at;
    // A lane masked in place and shifted down by the load's address: two
    // instructions. The empty asm keeps the compiler from turning it back
    // into a shift and a mask before the load.
    auto step = [=](uint32_t c, int lane) {
        if (lane == 0) return steps[c & 255];
        uint32_t masked = c & 255u << lane;
        __asm__("" : "+r"(masked));
        return *reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(steps) + (masked >> (lane - 2)));
    };
    for (int32_t i = 0; i < frame_height; i++) {
        uint32_t at = hi + tunnel_row_first[i];
        for (uint8_t *const end = dst + frame_width; dst != end; dst += 4, code += 4) {
            const uint32_t c = words_load(code);
            uint32_t s0 = step(c, lane0), s1 = step(c, lane1), s2 = step(c, lane2),
                     s3 = lane3 == 24 ? steps[c >> 24] : step(c, lane3);
            words_loads_together(s0, s1, s2, s3);
            const uint32_t a0 = at + s0, a1 = a0 + s1, a2 = a1 + s2;
            at = a2 + s3;
            uint32_t t0 = texels[a0 >> 16], t1 = texels[a1 >> 16], t2 = texels[a2 >> 16], t3 = texels[at >> 16];
            words_loads_together(t0, t1, t2, t3);
            if constexpr (Leveled) {
                t0 = level[t0], t1 = level[t1], t2 = level[t2], t3 = level[t3];
                words_loads_together(t0, t1, t2, t3);
            }
            words_store(dst, t0 << lane0 | t1 << lane1 | t2 << lane2 | t3 << lane3);
        }
    }
}

void tunnel_plain(uint8_t *dst, const uint8_t *texels, uint32_t offset) { tunnel_pixels<false>(dst, texels, offset); }

// The comparison with the threshold becomes a 256-entry table per call, so
// the pixel loop is the plain one plus a lookup.
void tunnel_threshold(uint8_t *dst, const uint8_t *texels, uint32_t offset, int32_t threshold) {
    for (int32_t t = 0; t < 256; t++) tunnel_levels[t] = threshold < t ? 150 : 0;
    tunnel_pixels<true>(dst, texels, offset);
}

// The frame's one sine stays out here, away from the pixel loops.
void tunnel_draw(uint8_t *dst, const uint8_t *texels, int32_t tick, int32_t threshold) {
    int32_t du = static_cast<int32_t>(static_cast<int64_t>(tick) * 2 % 256);
    double swing = (std::sin(static_cast<double>(tick) * 0.01) + 1.0) * 100.0;
    int32_t dv = static_cast<int32_t>(swing) % 256;
    uint32_t offset = static_cast<uint32_t>(256 * dv + du);
    if (threshold == 0)
        tunnel_plain(dst, texels, offset);
    else
        tunnel_threshold(dst, texels, offset, threshold);
}

void tunneli(uint8_t *dst, int32_t tick, int32_t threshold) {
    tunnel_draw(dst, texture + tga_header_bytes, tick, threshold);
}
