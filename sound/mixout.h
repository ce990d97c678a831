// The output conversions: accumulated 32-bit sums to clamped signed 16-bit
// or unsigned 8-bit samples (128 = silence), mono or interleaved stereo.
#pragma once
#include <cstdint>

// Whether mix_out16 narrows several values per instruction on this machine
// (x86's packssdw); the mono pass then leaves all clipping to it.
#if defined(__SSE2__)
constexpr bool mix_out16_wide = true;
#else
constexpr bool mix_out16_wide = false;
#endif

// count accumulator values (2 x count for stereo) into out.
void mix_out16(int16_t *out, const int32_t *acc, int count);         // clamp to -32768 .. 32767
void mix_out8(uint8_t *out, const int32_t *acc, int count);          // >> 9, clamp, + 128
void mix_out16_stereo(int16_t *out, const int32_t *acc, int count);  // left, right, left, ...
void mix_out8_stereo(uint8_t *out, const int32_t *acc, int count);
