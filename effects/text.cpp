// The lettering overlay over the embedded lettering image.
#include "effects/text.h"
#include "assets/assets.h"
#include "effects/frame_size.h"
#include "sound/random.h"
#include <algorithm>

void text_put_image(uint8_t *dst, const uint8_t *pixels, const int32_t *rows, int32_t x, int32_t y, int32_t strip,
                    int32_t tick) {
    if (strip < 0 || strip >= text_strip_count) return;
    int32_t top = rows[strip];
    int32_t height = rows[strip + 1] - top;
    // Hand-held look: a random row of jitter and a one-column sway.
    int64_t row0 = static_cast<int64_t>(y) + (random_next() & 1);
    int64_t col0 = static_cast<int64_t>(x) + ((tick >> 5) & 1);

    // Only the part of the strip that lands on the frame is drawn, so a
    // placement near an edge neither wraps into the next row nor leaves
    // the frame.
    int64_t r_begin = std::max<int64_t>(0, -row0), r_end = std::min<int64_t>(height, frame_height - row0);
    int64_t c_begin = std::max<int64_t>(0, -col0), c_end = std::min<int64_t>(texts_width, frame_width - col0);
    for (int64_t r = r_begin; r < r_end; r++) {
        const uint8_t *src = pixels + (top + r) * texts_width;
        uint8_t *out = dst + (row0 + r) * frame_width;
        // Ink 0 ORs to nothing, so pixels without ink stay as they were.
        for (int64_t c = c_begin; c < c_end; c++) out[col0 + c] |= src[c];
    }
}

void text_put(uint8_t *dst, int32_t x, int32_t y, int32_t strip, int32_t tick) {
    text_put_image(dst, texts + tga_header_bytes, text_strip_rows, x, y, strip, tick);
}
