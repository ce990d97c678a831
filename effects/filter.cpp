// Feedback filter: blend tables, history image and the zooming resampler.
#include "effects/filter.h"

#include <cmath>
#include <cstring>
#include <numbers>

uint8_t kerto_taulu1[256 * 256];
uint8_t kerto_taulu2[256 * 256];
uint8_t kerto_taulu3[256 * 256];
int32_t kertaa_320[256];
uint8_t old_kokko[320 * 200];
int32_t kokko_first_call = 1;

void init_filter()
{
    for (int32_t h = 0; h < 256; h++) {
        for (int32_t f = 0; f < 256; f++) {
            int32_t k = h * 256 + f;
            int32_t glow = f / 5 + (h * 90) / 100;
            kerto_taulu1[k] = static_cast<uint8_t>(glow > 255 ? 255 : glow);
            kerto_taulu2[k] = static_cast<uint8_t>(h / 2 + f / 2);
            kerto_taulu3[k] = static_cast<uint8_t>(f / 10 + (h * 90) / 100);
        }
    }
    for (int32_t k = 0; k < 256; k++)
        kertaa_320[k] = 320 * k;
}

void clear_old_kokko()
{
    std::memset(old_kokko, 0, sizeof old_kokko);
}

void rotate_kokko(uint8_t *dst, const uint8_t *src, int32_t width, int32_t height,
                  int32_t zoom_x, int32_t zoom_y, int32_t angle)
{
    if (height <= 0)
        return;
    const double pi = std::numbers::pi;
    const double turn = (2.0 * angle) * (pi / 360);
    const int32_t cx = static_cast<int32_t>(zoom_x * std::cos(turn));
    const int32_t sy = static_cast<int32_t>(zoom_y * std::sin((2.0 * angle) * (-pi / 360)));
    const int32_t sx = static_cast<int32_t>(zoom_x * std::sin(turn));
    const int32_t cy = static_cast<int32_t>(zoom_y * std::cos(turn));
    // Output (160, 120) always samples source (160, 120): 30720 = 120 * 256
    // and 40960 = 160 * 256 in 8.8.
    const int32_t r0 = 30720 - 120 * cy - 160 * sy;
    const int32_t c0 = 40960 - 120 * sx - 160 * cx;
    rotate_kokko_rows(dst, src, width, height, r0, c0, cx, sy, sx, cy);
}

void rotate_kokko_rows(uint8_t *dst, const uint8_t *src, int32_t width, int32_t height,
                       int32_t r0, int32_t c0, int32_t cx, int32_t sy, int32_t sx, int32_t cy)
{
    for (int32_t y = 0; y < height; y++) {
        int32_t r = r0 + y * cy;
        int32_t c = c0 + y * sx;
        uint8_t *out = dst + y * width;
        for (int32_t x = 0; x < width; x++) {
            // Row 0 is only taken from fractional positions; the column is
            // folded into the linear offset, which must stay in the frame.
            if (r >= 1 && r <= 51199) {
                int32_t at = kertaa_320[r >> 8] + (c >> 8);
                if (at >= 0 && at < 320 * 200)
                    out[x] = src[at];
            }
            r += sy;
            c += cx;
        }
    }
}

void filter_blend(uint8_t *frame, const uint8_t *blend)
{
    for (int32_t k = 0; k < 320 * 200; k++)
        frame[k] = blend[old_kokko[k] * 256 + frame[k]];
}

void filter_kokko(uint8_t *frame, int32_t /*tick*/, int32_t zoom, int32_t angle, int32_t table)
{
    if (kokko_first_call) {
        init_filter();
        clear_old_kokko();
        kokko_first_call = 0;
    }
    filter_blend(frame, table == 0 ? kerto_taulu1 : table == 1 ? kerto_taulu2 : kerto_taulu3);
    rotate_kokko(old_kokko, frame, 320, 200, zoom, zoom, angle);
}
