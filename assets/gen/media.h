// The build-time media generator: shared helpers and the three makers.
// Everything is integer arithmetic (or FreeType rendering of one font file),
// so every build on every machine writes the same bytes.
#pragma once
#include <cstdint>

// ---- integer maths (media_math.cpp) ----
// Angles are in turns of 65536; sines and cosines are scaled by 16384.
constexpr int32_t gm_turn = 65536;
constexpr int32_t gm_one = 16384;
int32_t gm_sin(int64_t angle);
int32_t gm_cos(int64_t angle);
int32_t gm_atan2(int64_t y, int64_t x);  // 0 .. 65535, 0 along +x, 16384 along +y
uint32_t gm_isqrt(uint64_t v);           // floor of the square root
uint32_t gm_hash(uint32_t a, uint32_t b, uint32_t c);
int32_t gm_bayer(int32_t x, int32_t y);  // ordered-dither threshold 0 .. 255
inline bool gm_dither(int32_t x, int32_t y, int32_t level) { return level > gm_bayer(x, y); }
// Angle of step k of a loop of n steps that turns `turns` times: exact at
// k = n, so a loop closes without a seam.
inline int32_t gm_loop_angle(int32_t k, int32_t n, int32_t turns) {
    return (int32_t)(((int64_t)k * turns * gm_turn / n) % gm_turn);
}

// ---- frames: 320x200 pixels, 1 lit, 0 dark ----
constexpr int32_t gm_w = 320, gm_h = 200;
// Pixel coordinates in sixteenths; pixel (x, y) has its centre at 16x+8, 16y+8.
constexpr int32_t gm_sub = 16;
void gm_clear(uint8_t *frame);
// Lit (or, with invert, toggled) pixels whose centres lie within r of the
// segment a-b, all in sixteenths.
void gm_capsule(uint8_t *frame, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t r, bool invert = false);
void gm_disc(uint8_t *frame, int32_t cx, int32_t cy, int32_t r, bool invert = false);

// ---- lettering (media_font.cpp) ----
bool gm_font_open(const char *path);
void gm_font_close();
// Renders text anti-aliased with the given pixel width and height (in
// 1/64 pixel) into a w x h grey canvas, pen starting at (pen_x, baseline).
// Overlapping glyphs keep the brighter value.
void gm_font_draw(uint8_t *canvas, int32_t w, int32_t h, const char *text, int32_t size_x64, int32_t size_y64,
                  int32_t pen_x, int32_t baseline);
// Ink box of a grey canvas; false when it has no ink.
bool gm_ink_box(const uint8_t *canvas, int32_t w, int32_t h, int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1);
// The largest lettering of text whose ink fits in max_w x max_h, rendered
// into canvas (w x h) inside the box at (left, top): centred vertically,
// and horizontally too when asked, else flush left. Returns false when
// nothing fits.
bool gm_font_fit(uint8_t *canvas, int32_t w, int32_t h, const char *text, int32_t max_w, int32_t max_h, int32_t left,
                 int32_t top, bool centre);

// ---- the media ----
void gm_make_texture(uint8_t *pixels);  // 256 x 256
bool gm_make_texts(uint8_t *pixels);    // 207 x 337, needs the font
bool gm_make_clips(uint8_t *bits);      // 573 one-bit frames, needs the font

// The loop step shown as stored frame f of an n-frame clip.
int32_t gm_step_of_frame(int32_t f, int32_t n);

// ---- the clip scenes: step k of n of a loop into a 320x200 frame ----
void scene_walker(uint8_t *frame, int32_t k, int32_t n);
void scene_cube(uint8_t *frame, int32_t k, int32_t n);
void scene_rings(uint8_t *frame, int32_t k, int32_t n);
void scene_spiral(uint8_t *frame, int32_t k, int32_t n);
void scene_ball(uint8_t *frame, int32_t k, int32_t n);
void scene_blobs(uint8_t *frame, int32_t k, int32_t n);
void scene_birds(uint8_t *frame, int32_t k, int32_t n);
void scene_caption(uint8_t *frame, int32_t k, int32_t n);
bool scene_caption_prepare();  // renders its lettering once
void scene_fountain(uint8_t *frame, int32_t k, int32_t n);
void scene_terrain(uint8_t *frame, int32_t k, int32_t n);
