// Small functions for the floating-point check's own test: a per-frame
// function with a sine, an integer pixel loop, and pixel loops that do
// floating point directly, through a helper, or by calling the per-frame
// function for every pixel. Compiled for ARM (once more with VFP code),
// never linked or run.
#include <cmath>
#include <cstdint>

[[gnu::noinline]] int32_t fixture_frame_offset(int32_t tick) {
    return static_cast<int32_t>(std::sin(tick * 0.01) * 100.0);
}

void fixture_pixels(uint8_t *dst, const uint8_t *src, int32_t offset) {
    for (int32_t k = 0; k < 64000; k++) dst[k] = src[(k + offset) & 0xffff];
}

void fixture_draw(uint8_t *dst, const uint8_t *src, int32_t tick) {
    fixture_pixels(dst, src, fixture_frame_offset(tick));
}

void fixture_pixels_float(uint8_t *dst, const uint8_t *src, float gain) {
    for (int32_t k = 0; k < 64000; k++) dst[k] = static_cast<uint8_t>(src[k] * gain);
}

[[gnu::noinline]] static int32_t fixture_scale(int32_t v) { return static_cast<int32_t>(v * 0.75f); }

void fixture_pixels_helper(uint8_t *dst, const uint8_t *src) {
    for (int32_t k = 0; k < 64000; k++) dst[k] = static_cast<uint8_t>(fixture_scale(src[k]));
}

void fixture_pixels_setup_each(uint8_t *dst, const uint8_t *src) {
    for (int32_t k = 0; k < 64000; k++) dst[k] = src[(k + fixture_frame_offset(k)) & 0xffff];
}
