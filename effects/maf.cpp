// Moving-average blur: the weight table and the running-sum filter shared by
// both directions.
#include "effects/maf.h"
#include "effects/words.h"

#include <algorithm>
#include <cstring>

int32_t maf_table[640][256];

void init_maf() {
    for (int32_t l = 0; l < 256; l++) {
        maf_table[0][l] = 255;
        for (int32_t r = 1; r < 640; r++) maf_table[r][l] = l / r;
    }
}

// Blurs `lines` runs of n pixels each. Pixel j of a run sits `along` bytes
// after pixel j - 1; run i starts `across` bytes after run i - 1. Output k
// sums the weights of source pixels k - b + 1 .. k + a that lie in the run.
static void maf_runs(const uint8_t *src, uint8_t *dst, int32_t along, int32_t across, int32_t n, int32_t lines,
                     int32_t r) {
    if (r < 0 || r > 639 || n <= 0) return;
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
        for (int32_t j = 0; j < preroll; j++) sum += w[s[j * along]];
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
            for (; k < hi; k++) d[k * along] = static_cast<uint8_t>(sum);
        }
        for (; k < n; k++) {
            sum -= w[s[(k - b) * along]];
            d[k * along] = static_cast<uint8_t>(sum);
        }
    }
}

// Four neighbouring columns are blurred at once, one byte lane each of a
// 32-bit sum. A lane never leaves 0..255 once a step is complete (a window
// holds at most r terms of at most 255 / r each, and only terms added before
// are taken out), so wrapping 32-bit adds and subtracts give every lane
// exactly the sum the scalar filter keeps: carries and borrows between lanes
// cancel out. The frame is walked down in strips one cache line (eight such
// words) wide, row by row, so each line of the source and the destination is
// fetched once; the strip's terms wait in a ring of r rows until they leave
// the window, so each source pixel is looked up once.
constexpr int32_t maf_strip_words = 8;
static uint32_t maf_ring[640][maf_strip_words];
static uint8_t maf_weights[256];

// The weights of the four pixels of a word, in the same lanes. A lane is
// masked in place and shifted down by the load's address, two instructions;
// the empty asm keeps the compiler from making that a shift and a mask
// before the load.
static inline uint32_t maf_terms(uint32_t x) {
    const uint8_t *w8 = maf_weights;
    auto lane = [=](int shift) -> uint32_t {
        uint32_t masked = x & 255u << shift;
        __asm__("" : "+r"(masked));
        return w8[masked >> shift];
    };
    return w8[x & 255] | lane(8) << 8 | lane(16) << 16 | static_cast<uint32_t>(w8[x >> 24]) << 24;
}

// One strip of `words` words (at most maf_strip_words) over n rows. With
// Back, each output row is also written over its source row, whose terms
// are in the ring by then: a source row is read only as it enters the window.
template <bool Back>
static void maf_strip(const uint8_t *in, uint8_t *d, uint8_t *back, int32_t words, int32_t stride, int32_t n,
                      int32_t r) {
    const int32_t a = r / 2, b = r - a;
    uint32_t sum[maf_strip_words] = {};
    auto put = [&](int32_t i) {
        words_store(d + 4 * i, sum[i]);
        if constexpr (Back) words_store(back + 4 * i, sum[i]);
    };
    for (int32_t j = 0; j < a; j++, in += stride)
        for (int32_t i = 0; i < words; i++) sum[i] += maf_ring[j][i] = maf_terms(words_load(in + 4 * i));
    for (int32_t k = 0; k < b; k++, in += stride, d += stride, back += stride) {
        uint32_t *slot = maf_ring[a + k];
        for (int32_t i = 0; i < words; i++) {
            sum[i] += slot[i] = maf_terms(words_load(in + 4 * i));
            put(i);
        }
    }
    int32_t old = 0;
    for (int32_t k = b; k < n - a; k++, in += stride, d += stride, back += stride) {
        uint32_t *slot = maf_ring[old];
        for (int32_t i = 0; i < words; i++) {
            const uint32_t t = maf_terms(words_load(in + 4 * i));
            sum[i] += t - slot[i];
            slot[i] = t;
            put(i);
        }
        if (++old == r) old = 0;
    }
    for (int32_t k = n - a; k < n; k++, d += stride, back += stride) {
        const uint32_t *slot = maf_ring[old];
        for (int32_t i = 0; i < words; i++) {
            sum[i] -= slot[i];
            put(i);
        }
        if (++old == r) old = 0;
    }
}

// maf_strip for half of a full strip, four words wide, its four sums in
// registers: a full strip is walked as its two halves one after the other,
// the second finding the strip's lines still in the cache. Its own function,
// so that the sums get registers of their own.
template <bool Back>
[[gnu::noinline]] static void maf_half_strip(const uint8_t *in, uint8_t *d, uint8_t *back, int32_t stride, int32_t n,
                                             int32_t r) {
    const int32_t a = r / 2, b = r - a;
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int32_t j = 0; j < a; j++, in += stride) {
        uint32_t *q = maf_ring[j];
        s0 += q[0] = maf_terms(words_load(in));
        s1 += q[1] = maf_terms(words_load(in + 4));
        s2 += q[2] = maf_terms(words_load(in + 8));
        s3 += q[3] = maf_terms(words_load(in + 12));
    }
    auto put = [&] {
        words_store(d, s0);
        words_store(d + 4, s1);
        words_store(d + 8, s2);
        words_store(d + 12, s3);
        if constexpr (Back) {
            words_store(back, s0);
            words_store(back + 4, s1);
            words_store(back + 8, s2);
            words_store(back + 12, s3);
            back += stride;
        }
    };
    for (int32_t k = 0; k < b; k++, in += stride, d += stride) {
        uint32_t *q = maf_ring[a + k];
        s0 += q[0] = maf_terms(words_load(in));
        s1 += q[1] = maf_terms(words_load(in + 4));
        s2 += q[2] = maf_terms(words_load(in + 8));
        s3 += q[3] = maf_terms(words_load(in + 12));
        put();
    }
    uint32_t *q = maf_ring[0];
    uint32_t *const ring_end = maf_ring[r];
    for (int32_t k = b; k < n - a; k++, in += stride, d += stride) {
        uint32_t t = maf_terms(words_load(in));
        s0 += t - q[0];
        q[0] = t;
        t = maf_terms(words_load(in + 4));
        s1 += t - q[1];
        q[1] = t;
        t = maf_terms(words_load(in + 8));
        s2 += t - q[2];
        q[2] = t;
        t = maf_terms(words_load(in + 12));
        s3 += t - q[3];
        q[3] = t;
        put();
        q += maf_strip_words;
        if (q == ring_end) q = maf_ring[0];
    }
    for (int32_t k = n - a; k < n; k++, d += stride) {
        s0 -= q[0];
        s1 -= q[1];
        s2 -= q[2];
        s3 -= q[3];
        put();
        q += maf_strip_words;
        if (q == ring_end) q = maf_ring[0];
    }
}

// The packed walk applies to word-aligned regions whose window fits in the
// column and whose weights keep every lane within a byte. back, when not
// null, is src again, to be overwritten with the result too.
static bool maf_vert_packed(const uint8_t *src, uint8_t *dst, uint8_t *back, int32_t width, int32_t n, int32_t stride,
                            int32_t r) {
    if (r < 1 || r > 639 || r > n || width % 4 != 0 || stride % 4 != 0 || !words_aligned(src) || !words_aligned(dst))
        return false;
    for (int32_t l = 0; l < 256; l++) {
        const int32_t w = maf_table[r][l];
        if (w < 0 || w * r > 255) return false;
        maf_weights[l] = static_cast<uint8_t>(w);
    }
    for (int32_t x = 0; x < width; x += 4 * maf_strip_words) {
        const int32_t words = std::min(maf_strip_words, (width - x) / 4);
        if (words == maf_strip_words && back) {
            maf_half_strip<true>(src + x, dst + x, back + x, stride, n, r);
            maf_half_strip<true>(src + x + 16, dst + x + 16, back + x + 16, stride, n, r);
        } else if (words == maf_strip_words) {
            maf_half_strip<false>(src + x, dst + x, nullptr, stride, n, r);
            maf_half_strip<false>(src + x + 16, dst + x + 16, nullptr, stride, n, r);
        } else if (back) {
            maf_strip<true>(src + x, dst + x, back + x, words, stride, n, r);
        } else {
            maf_strip<false>(src + x, dst + x, nullptr, words, stride, n, r);
        }
    }
    return true;
}

void vert_maf(const uint8_t *src, uint8_t *dst, int32_t src_x, int32_t src_y, int32_t dst_x, int32_t dst_y,
              int32_t width, int32_t height, int32_t stride, int32_t /*spare*/, int32_t r) {
    const uint8_t *s = src + src_y * stride + src_x;
    uint8_t *d = dst + dst_y * stride + dst_x;
    if (!maf_vert_packed(s, d, nullptr, width, height, stride, r)) maf_runs(s, d, stride, 1, height, width, r);
}

void vert_maf_back(uint8_t *src, uint8_t *dst, int32_t x, int32_t y, int32_t width, int32_t height, int32_t stride,
                   int32_t r) {
    uint8_t *s = src + y * stride + x;
    uint8_t *d = dst + y * stride + x;
    if (maf_vert_packed(s, d, s, width, height, stride, r)) return;
    maf_runs(s, d, stride, 1, height, width, r);
    if (r < 0 || r > 639 || width <= 0) return;
    for (int32_t row = 0; row < height; row++)
        std::memcpy(s + row * stride, d + row * stride, static_cast<size_t>(width));
}

void vert_maf_over(uint8_t *src, uint8_t *scratch, int32_t x, int32_t y, int32_t width, int32_t height, int32_t stride,
                   int32_t r) {
    // The packed walk reads each source row before it writes over it.
    uint8_t *s = src + y * stride + x;
    if (!maf_vert_packed(s, s, nullptr, width, height, stride, r))
        vert_maf_back(src, scratch, x, y, width, height, stride, r);
}

void horiz_maf(const uint8_t *src, uint8_t *dst, int32_t src_x, int32_t src_y, int32_t dst_x, int32_t dst_y,
               int32_t width, int32_t height, int32_t stride, int32_t /*spare*/, int32_t r) {
    maf_runs(src + src_y * stride + src_x, dst + dst_y * stride + dst_x, 1, stride, width, height, r);
}
