// Block brightening, film dust and the rolling film strip.
#include "effects/postfx.h"
#include "effects/frame_size.h"
#include "effects/words.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstring>

const uint8_t dust_pattern_a[16] = {
    0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0,
};
const uint8_t dust_pattern_b[16] = {
    0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0,
};

// Raises n pixels by c (-256..256): capped at 255 from above, wrapping below
// 0. Word-aligned stretches take four pixels at a time; a raise of 256 makes
// them white with one store.
static void blox_raise(uint8_t *p, int32_t n, int32_t c) {
    if (c == 0) return;
    uint8_t *const end = p + n;
    for (; p != end && !words_aligned(p); p++) {
        const int32_t v = *p + c;
        *p = v < 256 ? static_cast<uint8_t>(v) : 255;
    }
    const uint32_t lanes = static_cast<uint32_t>(c & 255) * 0x01010101u;
    if (c == 256) {
        for (; end - p >= 4; p += 4) words_store(p, 0xffffffffu);
    } else if (c > 0) {
        for (; end - p >= 4; p += 4) words_store(p, words_add_capped(words_load(p), lanes));
    } else {
        for (; end - p >= 4; p += 4) words_store(p, words_add_wrapped(words_load(p), lanes));
    }
    for (; p != end; p++) {
        const int32_t v = *p + c;
        *p = v < 256 ? static_cast<uint8_t>(v) : 255;
    }
}

// The block's raise, narrowed to -256..256 with the same result per pixel:
// from 256 up everything saturates, and below 0 only the low 8 bits of the
// sum are kept.
static int32_t blox_narrow(int64_t raise) {
    return raise >= 256 ? 256 : raise >= 0 ? static_cast<int32_t>(raise) : static_cast<int32_t>(raise & 255) - 256;
}

void blox(uint8_t *frame, int32_t size, int32_t gain, int32_t bias) {
    if (size < 1) return;
    // The sum of a block's samples times the gain is worked out in 32 bits
    // where it provably fits (the frame loop's gains always do: a 20-pixel
    // block holds 49 samples), in 64 bits otherwise.
    const int64_t most =
        int64_t{255} * ((std::min(size, frame_width) + 2) / 3) * ((std::min(size, frame_height) + 2) / 3);
    const bool narrow = std::abs(int64_t{gain}) * most <= INT32_MAX;
    for (int32_t y0 = 0; y0 < frame_height; y0 += size) {
        const int32_t y1 = std::min(y0 + size, frame_height);
        for (int32_t x0 = 0; x0 < frame_width; x0 += size) {
            const int32_t x1 = std::min(x0 + size, frame_width);
            int32_t sum = 0, count = 0;
            for (int32_t y = y0; y < y1; y += 3) {
                const uint8_t *row = frame + y * frame_width;
                for (int32_t x = x0; x < x1; x += 3) {
                    sum += row[x];
                    count++;
                }
            }
            const int64_t raise =
                narrow ? int64_t{(sum * gain) / 255 / count} + bias : (int64_t{sum} * gain) / 255 / count + bias;
            const int32_t c = blox_narrow(raise);
            for (int32_t y = y0; y < y1; y++) blox_raise(frame + y * frame_width + x0, x1 - x0, c);
        }
    }
}

static void halve(uint8_t *frame, int32_t at) { frame[at] = static_cast<uint8_t>(frame[at] >> 1); }

void noise_scratch(uint8_t *frame, int32_t col) {
    for (int32_t y = 0; y < frame_height; y++) halve(frame, y * frame_width + col);
}

void noise_marks(uint8_t *frame, int32_t t, int32_t origin) {
    const int64_t tt = static_cast<int64_t>(t);
    // Specks: 10 to 19 darkened pixels.
    const int32_t specks = (t / 20) % 10 + 9;
    for (int32_t i = 0; i <= specks; i++) {
        const int32_t col = static_cast<int32_t>((tt * tt + i * i + 19 * i) % frame_width);
        const int32_t row = static_cast<int32_t>((17 * tt + 10 * i + col) % frame_height);
        halve(frame, row * frame_width + col);
    }

    // Dust: one black 4x4 patch.
    const uint8_t *pattern = t % 3 != 0 ? dust_pattern_a : dust_pattern_b;
    for (int32_t r = 0; r < 4; r++)
        for (int32_t k = 0; k < 4; k++)
            if (pattern[r * 4 + k]) frame[origin + frame_width * r + k] = 0;
}

// The sines of the scratch and the dust patch are worked out here once per
// frame; the pixels are touched in integer code only.
void noise(uint8_t *frame, int32_t t) {
    // A negative tick would give negative speck rows; the demo tick never is.
    if (t < 0) return;
    const int64_t tt = static_cast<int64_t>(t);

    // Scratch: present in the odd 50-tick periods, except every 15th tick.
    const int32_t lines = (t / 50) % 2;
    for (int32_t i = 0; i < lines; i++) {
        if ((tt + i) % 15 == 0) continue;
        const double x = (0.1 * i + 320 * std::sin(static_cast<double>(2 * i) + 0.05 * t)) +
                         static_cast<double>(320 + i * (tt + 160));
        const int32_t col = static_cast<int32_t>(static_cast<int64_t>(x) % frame_width);
        noise_scratch(frame, col);
    }

    // The dust patch's origin stays below 62720 = 196 rows so the four rows
    // fit; fmod of the truncated sum equals the integer remainder and stays
    // defined even where the sum outgrows 32 bits.
    const uint64_t base = 13u * static_cast<uint64_t>(tt * tt) + 1000u;
    const double p = std::trunc(static_cast<double>(base) + 500 * std::sin(t));
    const int32_t origin = static_cast<int32_t>(std::fmod(p, 62720.0));
    noise_marks(frame, t, origin);
}

void filmi(uint8_t *dst, const uint8_t *src, float position) {
    // trunc(position * 200) rem 200, taken through fmod so that a huge or
    // negative roll stays defined; the two agree wherever the product fits.
    const float b = position * 200.0f;
    const int32_t s = std::isfinite(b) ? static_cast<int32_t>(std::fmod(b, 200.0f)) : 0;
    filmi_rows(dst, src, s);
}

void filmi_rows(uint8_t *dst, const uint8_t *src, int32_t s) {
    for (int32_t i = 0; i < frame_height; i++) {
        const int32_t c = s + i;
        const int32_t q = c % frame_height;
        uint8_t *row = dst + i * frame_width;
        // The film frame's picture; the rows between frames form a black bar.
        if (q >= 9 && q <= 191)
            std::memcpy(row + 34, src + q * frame_width + 34, 252);
        else
            std::memset(row + 34, 0, 252);
        std::memset(row, 0, 34);
        std::memset(row + 286, 0, 34);
        // Sprocket holes: every other 20-row stretch, with rounded ends.
        if ((c / 20) % 2 != 0) {
            const int32_t e = (c % 20 == 0 || c % 20 == 19) ? 1 : 0;
            const int32_t w = e ? 20 : 22;
            std::memset(row + 6 + e, 255, w);
            std::memset(row + 292 + e, 255, w);
        }
    }
}
