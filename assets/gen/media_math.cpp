// Integer maths for the media generator: a sine table built from a
// fixed-point Taylor series (no libm, so no differences between C
// libraries), atan2 by bisection on that table, square root, hashing,
// ordered dither, and the two filled primitives the scenes draw with.
#include "assets/gen/media.h"
#include <cstring>

// 4096 steps per turn, plus one so interpolation can read entry i + 1.
int32_t gm_sin_table[4097];
bool gm_sin_ready = false;

static void build_sin_table() {
    // 2 pi in Q30; x stays below pi/2 in Q30 (< 2^31), so x * x fits in 63 bits.
    const int64_t two_pi_q30 = 6746518852LL;
    int32_t quarter[1025];
    for (int64_t i = 0; i <= 1024; i++) {
        int64_t x = i * two_pi_q30 / 4096;
        int64_t term = x, sum = x;
        for (int64_t n = 3; n <= 17; n += 2) {
            term = -(((term * x) >> 30) * x >> 30) / ((n - 1) * n);
            sum += term;
        }
        quarter[i] = (int32_t)((sum + (1 << 15)) >> 16);
    }
    for (int i = 0; i < 4096; i++) {
        int q = i & 1023, part = i >> 10;
        int32_t v = (part & 1) ? quarter[1024 - q] : quarter[q];
        gm_sin_table[i] = part >= 2 ? -v : v;
    }
    gm_sin_table[4096] = gm_sin_table[0];
    gm_sin_ready = true;
}

int32_t gm_sin(int64_t angle) {
    if (!gm_sin_ready) build_sin_table();
    uint32_t a = (uint32_t)(angle & (gm_turn - 1));
    uint32_t i = a >> 4, f = a & 15;
    return gm_sin_table[i] + (int32_t)(((int64_t)(gm_sin_table[i + 1] - gm_sin_table[i]) * f) >> 4);
}

int32_t gm_cos(int64_t angle) { return gm_sin(angle + gm_turn / 4); }

int32_t gm_atan2(int64_t y, int64_t x) {
    if (x == 0 && y == 0) return 0;
    int64_t ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    bool swapped = ay > ax;
    if (swapped) {
        int64_t t = ax;
        ax = ay;
        ay = t;
    }
    // Bisection for the angle a in 0..1/8 turn with tan(a) = ay / ax.
    int32_t lo = 0, hi = gm_turn / 8;
    while (hi - lo > 1) {
        int32_t mid = (lo + hi) / 2;
        if (ay * gm_cos(mid) > ax * gm_sin(mid))
            lo = mid;
        else
            hi = mid;
    }
    int32_t a = lo;
    if (swapped) a = gm_turn / 4 - a;
    if (x < 0) a = gm_turn / 2 - a;
    if (y < 0) a = gm_turn - a;
    return a & (gm_turn - 1);
}

uint32_t gm_isqrt(uint64_t v) {
    uint64_t r = 0, bit = (uint64_t)1 << 62;
    while (bit > v) bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else
            r >>= 1;
        bit >>= 2;
    }
    return (uint32_t)r;
}

uint32_t gm_hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

int32_t gm_bayer(int32_t x, int32_t y) {
    static const uint8_t m[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
    };
    return m[y & 7][x & 7] * 4 + 2;
}

void gm_clear(uint8_t *frame) { std::memset(frame, 0, gm_w * gm_h); }

static void plot(uint8_t *frame, int32_t x, int32_t y, bool invert) {
    uint8_t &p = frame[y * gm_w + x];
    p = invert ? (uint8_t)(p ^ 1) : 1;
}

void gm_capsule(uint8_t *frame, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t r, bool invert) {
    int32_t x0 = ((ax < bx ? ax : bx) - r) / gm_sub - 1, x1 = ((ax > bx ? ax : bx) + r) / gm_sub + 1;
    int32_t y0 = ((ay < by ? ay : by) - r) / gm_sub - 1, y1 = ((ay > by ? ay : by) + r) / gm_sub + 1;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > gm_w - 1) x1 = gm_w - 1;
    if (y1 > gm_h - 1) y1 = gm_h - 1;
    int64_t dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy, r2 = (int64_t)r * r;
    for (int32_t y = y0; y <= y1; y++)
        for (int32_t x = x0; x <= x1; x++) {
            int64_t px = x * gm_sub + 8 - ax, py = y * gm_sub + 8 - ay;
            int64_t ex = px, ey = py;
            if (len2 > 0) {
                int64_t t = px * dx + py * dy;  // projection, scaled by len2
                if (t > len2) t = len2;
                if (t > 0) {
                    ex = px - dx * t / len2;
                    ey = py - dy * t / len2;
                }
            }
            if (ex * ex + ey * ey <= r2) plot(frame, x, y, invert);
        }
}

void gm_disc(uint8_t *frame, int32_t cx, int32_t cy, int32_t r, bool invert) {
    gm_capsule(frame, cx, cy, cx, cy, r, invert);
}
