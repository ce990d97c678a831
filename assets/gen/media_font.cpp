// Anti-aliased lettering for the media generator, rendered by FreeType from
// the one font file the build names. Hinting is off: unhinted outlines
// through the smooth rasteriser are what stays the same from machine to
// machine, and at display sizes they look as good.
#include "assets/gen/media.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cstring>
#include <vector>

FT_Library gm_ft_library = nullptr;
FT_Face gm_ft_face = nullptr;

bool gm_font_open(const char *path) {
    if (FT_Init_FreeType(&gm_ft_library) != 0) return false;
    if (FT_New_Face(gm_ft_library, path, 0, &gm_ft_face) != 0 || !FT_IS_SCALABLE(gm_ft_face)) {
        gm_font_close();
        return false;
    }
    return true;
}

void gm_font_close() {
    if (gm_ft_face) FT_Done_Face(gm_ft_face);
    if (gm_ft_library) FT_Done_FreeType(gm_ft_library);
    gm_ft_face = nullptr;
    gm_ft_library = nullptr;
}

void gm_font_draw(uint8_t *canvas, int32_t w, int32_t h, const char *text, int32_t size_x64, int32_t size_y64,
                  int32_t pen_x, int32_t baseline) {
    if (FT_Set_Char_Size(gm_ft_face, size_x64, size_y64, 72, 72) != 0) return;
    int64_t pen = (int64_t)pen_x * 64;
    FT_UInt previous = 0;
    for (const char *c = text; *c; c++) {
        FT_UInt glyph = FT_Get_Char_Index(gm_ft_face, (FT_ULong)(uint8_t)*c);
        if (previous && glyph && FT_HAS_KERNING(gm_ft_face)) {
            FT_Vector kern;
            if (FT_Get_Kerning(gm_ft_face, previous, glyph, FT_KERNING_UNFITTED, &kern) == 0) pen += kern.x;
        }
        if (FT_Load_Glyph(gm_ft_face, glyph, FT_LOAD_NO_HINTING) != 0) continue;
        // Whole-pixel pen positions keep every glyph's coverage independent
        // of where the word starts.
        FT_Render_Glyph(gm_ft_face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap &bm = gm_ft_face->glyph->bitmap;
        int32_t gx = (int32_t)((pen + 32) >> 6) + gm_ft_face->glyph->bitmap_left;
        int32_t gy = baseline - gm_ft_face->glyph->bitmap_top;
        for (uint32_t r = 0; r < bm.rows; r++)
            for (uint32_t col = 0; col < bm.width; col++) {
                int32_t x = gx + (int32_t)col, y = gy + (int32_t)r;
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                uint8_t v = bm.buffer[r * bm.pitch + col];
                if (v > canvas[y * w + x]) canvas[y * w + x] = v;
            }
        pen += gm_ft_face->glyph->advance.x;
        previous = glyph;
    }
}

bool gm_ink_box(const uint8_t *canvas, int32_t w, int32_t h, int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1) {
    *x0 = w;
    *y0 = h;
    *x1 = -1;
    *y1 = -1;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            if (canvas[y * w + x]) {
                if (x < *x0) *x0 = x;
                if (x > *x1) *x1 = x;
                if (y < *y0) *y0 = y;
                if (y > *y1) *y1 = y;
            }
    return *x1 >= 0;
}

// Scratch canvas big enough for any lettering the generator asks for.
constexpr int32_t scratch_w = 1024, scratch_h = 320;
std::vector<uint8_t> gm_scratch;

// Renders into the scratch canvas and measures; false when it has no ink.
static bool measure(const char *text, int32_t sx, int32_t sy, int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1) {
    gm_scratch.assign((size_t)scratch_w * scratch_h, 0);
    gm_font_draw(gm_scratch.data(), scratch_w, scratch_h, text, sx, sy, 16, scratch_h * 3 / 4);
    return gm_ink_box(gm_scratch.data(), scratch_w, scratch_h, x0, y0, x1, y1);
}

static bool fits(const char *text, int32_t sx, int32_t sy, int32_t max_w, int32_t max_h) {
    int32_t x0, y0, x1, y1;
    if (!measure(text, sx, sy, &x0, &y0, &x1, &y1)) return false;
    // Ink touching the scratch edges was cut off: too big.
    if (x0 == 0 || y0 == 0 || x1 == scratch_w - 1 || y1 == scratch_h - 1) return false;
    return x1 - x0 + 1 <= max_w && y1 - y0 + 1 <= max_h;
}

bool gm_font_fit(uint8_t *canvas, int32_t w, int32_t h, const char *text, int32_t max_w, int32_t max_h, int32_t left,
                 int32_t top, bool centre) {
    // Tallest size whose ink fits the height at the font's own proportions
    // or up to 30% wider or narrower, whichever is needed to fill the width.
    int32_t best_x = 0, best_y = 0;
    for (int32_t sy = max_h * 64 * 2; sy >= 4 * 64 && !best_y; sy -= 16) {
        int32_t lo = sy * 7 / 10, hi = sy * 13 / 10;
        if (!fits(text, lo, sy, max_w, max_h)) continue;
        while (hi - lo > 4) {
            int32_t mid = (lo + hi) / 2;
            if (fits(text, mid, sy, max_w, max_h))
                lo = mid;
            else
                hi = mid;
        }
        best_x = lo;
        best_y = sy;
    }
    if (!best_y) return false;
    int32_t x0, y0, x1, y1;
    measure(text, best_x, best_y, &x0, &y0, &x1, &y1);
    int32_t ox = left, oy = top + (max_h - (y1 - y0 + 1)) / 2;
    if (centre) ox = left + (max_w - (x1 - x0 + 1)) / 2;
    for (int32_t y = y0; y <= y1; y++)
        for (int32_t x = x0; x <= x1; x++) {
            int32_t tx = ox + x - x0, ty = oy + y - y0;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            uint8_t v = gm_scratch[(size_t)y * scratch_w + x];
            if (v > canvas[ty * w + tx]) canvas[ty * w + tx] = v;
        }
    return true;
}
