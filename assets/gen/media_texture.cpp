// The tunnel texture: soft clouds of domain-warped periodic value noise
// (five octaves) on a 256x256 torus, so it tiles in both directions (the tunnel
// wraps its texel index both ways), stretched from black to light grey.
#include "assets/gen/media.h"
#include <vector>

// Lattice value of octave `o` of noise `seed` at (i, j), already wrapped.
static int32_t lattice(uint32_t seed, int32_t o, int32_t i, int32_t j) {
    return (int32_t)(gm_hash((uint32_t)i, (uint32_t)j, seed * 16 + (uint32_t)o) & 4095);
}

// Uniform cubic B-spline weights for a fraction t of 0..256, scaled by 6 * 256^3.
static void bspline(int64_t t, int64_t w[4]) {
    int64_t s = 256 - t;
    w[0] = s * s * s;
    w[1] = 3 * t * t * t - 6 * 256 * t * t + 4 * 256 * 256 * 256;
    w[2] = -3 * t * t * t + 3 * 256 * t * t + 3 * 256 * 256 * t + 256 * 256 * 256;
    w[3] = t * t * t;
}

// One octave with `cells` lattice cells across the tile at (x, y) given in
// 1/256 pixel (any value: the tile repeats), result 0..4095.
static int32_t octave(uint32_t seed, int32_t o, int32_t cells, int32_t x, int32_t y) {
    const int32_t tile = 256 * 256;
    x = ((x % tile) + tile) % tile;
    y = ((y % tile) + tile) % tile;
    int32_t size = tile / cells;
    int32_t ci = x / size, cj = y / size;
    int64_t wx[4], wy[4];
    bspline((int64_t)(x % size) * 256 / size, wx);
    bspline((int64_t)(y % size) * 256 / size, wy);
    int64_t sum = 0;
    for (int32_t b = 0; b < 4; b++) {
        int64_t row = 0;
        for (int32_t a = 0; a < 4; a++)
            row += wx[a] * lattice(seed, o, (ci + a - 1 + cells) % cells, (cj + b - 1 + cells) % cells);
        sum += (row / (6LL * 256 * 256)) * wy[b];
    }
    return (int32_t)(sum / (6LL * 256 * 256 * 256 * 256));
}

// Octaves from 4 cells across up to `finest` cells, each half as strong;
// about 0..4095 * 31.
static int32_t fbm(uint32_t seed, int32_t finest, int32_t x, int32_t y) {
    int32_t s = 0;
    for (int32_t o = 0, cells = 4, amp = 16; cells <= finest; o++, cells *= 2, amp /= 2)
        s += octave(seed, o, cells, x, y) * amp;
    return s;
}

void gm_make_texture(uint8_t *pixels) {
    std::vector<int32_t> v(256 * 256);
    for (int32_t y = 0; y < 256; y++)
        for (int32_t x = 0; x < 256; x++) {
            // Domain warping: the clouds are sampled through a slowly
            // varying offset field, which bends the lattice's straight
            // lines into wisps. The field tiles too, so the texture does.
            int32_t x8 = x * 256, y8 = y * 256;
            int32_t dx = fbm(1, 8, x8, y8) - 4095 * 12, dy = fbm(2, 8, x8, y8) - 4095 * 12;
            v[y * 256 + x] = fbm(0, 64, x8 + dx / 10, y8 + dy / 10);
        }
    // Stretch so the darkest 1% is black and the brightest 0.5% light grey.
    int32_t lo = v[0], hi = v[0];
    for (int32_t s : v) {
        if (s < lo) lo = s;
        if (s > hi) hi = s;
    }
    std::vector<int32_t> hist(hi - lo + 1, 0);
    for (int32_t s : v) hist[s - lo]++;
    int32_t dark = lo, light = hi, seen = 0;
    for (int32_t i = 0; i <= hi - lo; i++) {
        seen += hist[i];
        if (seen <= 65536 / 100) dark = lo + i;
        if (seen <= 65536 - 65536 / 200) light = lo + i;
    }
    if (light <= dark) light = dark + 1;
    for (int32_t i = 0; i < 256 * 256; i++) {
        int32_t g = (v[i] - dark) * 215 / (light - dark);
        pixels[i] = (uint8_t)(g < 0 ? 0 : g > 215 ? 215 : g);
    }
}
