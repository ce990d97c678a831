// Moving-average blur: the weight table and the running-sum filter shared by
// both directions.
#include "effects/maf.h"

#include <algorithm>

int32_t maf_table[640][256];

void init_maf()
{
    for (int32_t l = 0; l < 256; l++) {
        maf_table[0][l] = 255;
        for (int32_t r = 1; r < 640; r++)
            maf_table[r][l] = l / r;
    }
}

// Blurs `lines` runs of n pixels each. Pixel j of a run sits `along` bytes
// after pixel j - 1; run i starts `across` bytes after run i - 1. Output k
// sums the weights of source pixels k - b + 1 .. k + a that lie in the run.
static void maf_runs(const uint8_t *src, uint8_t *dst, int32_t along, int32_t across,
                     int32_t n, int32_t lines, int32_t r)
{
    if (r < 0 || r > 639 || n <= 0)
        return;
    const int32_t *w = maf_table[r];
    const int32_t a = r / 2;
    const int32_t b = r - a;
    // Normally [0, b) only adds, [b, n - a) adds and subtracts and
    // [n - a, n) only subtracts. A window longer than the run leaves a middle
    // stretch that does neither, as the whole run then lies in the window.
    const int32_t lo = std::clamp(std::min(b, n - a), 0, n);
    const int32_t hi = std::clamp(std::max(b, n - a), 0, n);
    const bool both = b <= n - a;
    const int32_t preroll = std::min(a, n);

    for (int32_t line = 0; line < lines; line++) {
        const uint8_t *s = src + line * across;
        uint8_t *d = dst + line * across;
        int32_t sum = 0;
        for (int32_t j = 0; j < preroll; j++)
            sum += w[s[j * along]];
        int32_t k = 0;
        for (; k < lo; k++) {
            sum += w[s[(k + a) * along]];
            d[k * along] = static_cast<uint8_t>(sum);
        }
        if (both) {
            for (; k < hi; k++) {
                sum += w[s[(k + a) * along]] - w[s[(k - b) * along]];
                d[k * along] = static_cast<uint8_t>(sum);
            }
        } else {
            for (; k < hi; k++)
                d[k * along] = static_cast<uint8_t>(sum);
        }
        for (; k < n; k++) {
            sum -= w[s[(k - b) * along]];
            d[k * along] = static_cast<uint8_t>(sum);
        }
    }
}

void vert_maf(const uint8_t *src, uint8_t *dst, int32_t src_x, int32_t src_y,
              int32_t dst_x, int32_t dst_y, int32_t width, int32_t height,
              int32_t stride, int32_t /*spare*/, int32_t r)
{
    maf_runs(src + src_y * stride + src_x, dst + dst_y * stride + dst_x, stride, 1, height,
             width, r);
}

void horiz_maf(const uint8_t *src, uint8_t *dst, int32_t src_x, int32_t src_y,
               int32_t dst_x, int32_t dst_y, int32_t width, int32_t height,
               int32_t stride, int32_t /*spare*/, int32_t r)
{
    maf_runs(src + src_y * stride + src_x, dst + dst_y * stride + dst_x, 1, stride, width,
             height, r);
}
