// The tunnel: lens tables in floating point once, then integer work per pixel.
#include "effects/tunnel.h"
#include "assets/assets.h"
#include <cmath>

float cos_table[200];
float sin_table[320];
int32_t muunnos[320 * 200];
// muunnos kept to its low 16 bits, all the texel index needs: the pixel
// loops read half the memory.
static uint16_t tunnel_lens[320 * 200];

void init_tunneli() {
    for (int32_t i = 0; i < 200; i++)
        cos_table[i] = static_cast<float>(std::cos(static_cast<double>(i) * 0.01) * 0.1);
    for (int32_t j = 0; j < 320; j++)
        sin_table[j] = static_cast<float>(std::sin(static_cast<double>(j) * 0.1) * 0.05);

    // Single precision throughout, as the target computes it: the indices
    // are pinned to the exact rounding of these float operations.
    for (int32_t i = 0; i < 200; i++) {
        float a = cos_table[i] + 1.0f;
        for (int32_t j = 0; j < 320; j++) {
            float d = a + sin_table[j];
            int32_t &entry = muunnos[i * 320 + j];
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
    for (int32_t k = 0; k < 320 * 200; k++) tunnel_lens[k] = static_cast<uint16_t>(muunnos[k]);
}

// The index is 16 bits: the low half of the sum tiles the texture both
// ways. Entry and offset are added in the top half of a word, where the
// carry out of the index falls off by itself, and the index is its top half.
static inline uint8_t tunnel_texel(const uint8_t *texels, uint32_t offset_hi, uint32_t entry) {
    return texels[(offset_hi + (entry << 16)) >> 16];
}

void tunnel_plain(uint8_t *dst, const uint8_t *texels, uint32_t offset) {
    const uint32_t hi = offset << 16;
    const uint16_t *m = tunnel_lens;
    for (uint8_t *const end = dst + 320 * 200; dst != end; dst += 4, m += 4) {
        dst[0] = tunnel_texel(texels, hi, m[0]);
        dst[1] = tunnel_texel(texels, hi, m[1]);
        dst[2] = tunnel_texel(texels, hi, m[2]);
        dst[3] = tunnel_texel(texels, hi, m[3]);
    }
}

// The comparison with the threshold becomes a 256-entry table per call, so
// the pixel loop is the plain one plus a lookup. The loop is kept out of line
// so that the table stays a plain pointer in a register.
static uint8_t tunnel_levels[256];

[[gnu::noinline]] static void tunnel_leveled(uint8_t *dst, const uint8_t *texels, uint32_t offset,
                                              const uint8_t *level) {
    const uint32_t hi = offset << 16;
    const uint16_t *m = tunnel_lens;
    for (uint8_t *const end = dst + 320 * 200; dst != end; dst += 4, m += 4) {
        dst[0] = level[tunnel_texel(texels, hi, m[0])];
        dst[1] = level[tunnel_texel(texels, hi, m[1])];
        dst[2] = level[tunnel_texel(texels, hi, m[2])];
        dst[3] = level[tunnel_texel(texels, hi, m[3])];
    }
}

void tunnel_threshold(uint8_t *dst, const uint8_t *texels, uint32_t offset, int32_t threshold) {
    for (int32_t t = 0; t < 256; t++) tunnel_levels[t] = threshold < t ? 150 : 0;
    tunnel_leveled(dst, texels, offset, tunnel_levels);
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
