// The output conversions of the passes' accumulated values.
#include "sound/mixout.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void mix_out16(int16_t *out, const int32_t *acc, int count) {
    int k = 0;
#if defined(__SSE2__)
    // On x86 packssdw narrows with exactly this clamp, eight values at a time.
    for (; k + 8 <= count; k += 8) {
        __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(acc + k));
        __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(acc + k + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k), _mm_packs_epi32(lo, hi));
    }
#endif
    for (; k < count; k++) {
        int32_t v = acc[k];
        out[k] = (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
}

void mix_out8(uint8_t *out, const int32_t *acc, int count) {
    for (int k = 0; k < count; k++) {
        int32_t w = acc[k] >> 9;
        out[k] = (uint8_t)((w < -128 ? -128 : w > 127 ? 127 : w) + 128);
    }
}

// Interleaved left/right values are converted one after the other, so the
// stereo forms are the mono conversions over twice as many values.
void mix_out16_stereo(int16_t *out, const int32_t *acc, int count) { mix_out16(out, acc, 2 * count); }
void mix_out8_stereo(uint8_t *out, const int32_t *acc, int count) { mix_out8(out, acc, 2 * count); }
