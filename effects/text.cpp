// The lettering overlay over the embedded lettering image.
#include "effects/text.h"
#include "assets/assets.h"
#include "effects/frame_size.h"
#include "effects/words.h"
#include "sound/random.h"
#include <algorithm>
#include <bit>

// out[c] |= src[c] for c from 0 up to end. Four pixels to a word where the
// frame row is on a word: the image's rows are 207 pixels wide, so the
// image's bytes are taken from the two words of the image around them and
// shifted into place, and only words that hold none but bytes of src[0..end)
// are read.
static void text_or_row(uint8_t *out, const uint8_t *src, int64_t end) {
    int64_t c = 0;
    for (; c < end && !words_aligned(out + c); c++) out[c] |= src[c];
    const int64_t skew = static_cast<int64_t>(reinterpret_cast<uintptr_t>(src + c) % 4);
    // The first word in reach would start before src: four more bytes.
    if (c < skew)
        for (const int64_t four = std::min(c + 4, end); c < four; c++) out[c] |= src[c];
    if (skew == 0) {
        for (; c + 4 <= end; c += 4) words_store(out + c, words_load(out + c) | words_load(src + c));
    } else if (c + 8 - skew <= end) {
        // Byte j of a word in memory is lane j, whatever the byte order: the
        // lanes move down by skew bytes, the next word's fill the top ones.
        constexpr bool little = std::endian::native == std::endian::little;
        const uint32_t down = static_cast<uint32_t>(8 * skew), up = 32 - down;
        const uint8_t *s = src + c - skew;
        uint32_t first = words_load(s);
        do {
            const uint32_t next = words_load(s + 4);
            const uint32_t ink = little ? first >> down | next << up : first << down | next >> up;
            words_store(out + c, words_load(out + c) | ink);
            first = next;
            c += 4, s += 4;
        } while (c + 8 - skew <= end);
    }
    for (; c < end; c++) out[c] |= src[c];
}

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
    // the frame. Ink 0 ORs to nothing, so pixels without ink stay as they
    // were.
    int64_t r_begin = std::max<int64_t>(0, -row0), r_end = std::min<int64_t>(height, frame_height - row0);
    int64_t c_begin = std::max<int64_t>(0, -col0), c_end = std::min<int64_t>(texts_width, frame_width - col0);
    for (int64_t r = r_begin; r < r_end; r++)
        text_or_row(dst + (row0 + r) * frame_width + col0 + c_begin, pixels + (top + r) * texts_width + c_begin,
                    c_end - c_begin);
}

void text_put(uint8_t *dst, int32_t x, int32_t y, int32_t strip, int32_t tick) {
    text_put_image(dst, texts + tga_header_bytes, text_strip_rows, x, y, strip, tick);
}
