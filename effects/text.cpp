// The lettering overlay over the embedded lettering image.
#include "effects/text.h"
#include "assets/assets.h"
#include "effects/frame_size.h"
#include "effects/words.h"
#include "util/random.h"
#include <algorithm>
#include <bit>

// Words of the frame row at out ORed with the image's bytes at src, skew
// bytes past a word boundary, until out reaches end: each word of ink comes
// from two of the image's words, shifted into place. The shifts are
// constants, each a part of an instruction on the target.
template <int Skew>
static void text_or_words(uint8_t *out, const uint8_t *src, const uint8_t *end) {
    if constexpr (Skew == 0) {
        for (; out != end; out += 4, src += 4) words_store(out, words_load(out) | words_load(src));
    } else {
        // Byte j of a word in memory is lane j, whatever the byte order: the
        // lanes move down by Skew bytes, the next word's fill the top ones.
        constexpr bool little = std::endian::native == std::endian::little;
        constexpr int down = 8 * Skew, up = 32 - down;
        const uint8_t *s = src - Skew;
        uint32_t first = words_load(s);
        for (; out != end; out += 4) {
            s += 4;
            const uint32_t next = words_load(s);
            words_store(out, words_load(out) | (little ? first >> down | next << up : first << down | next >> up));
            first = next;
        }
    }
}

// out[c] |= src[c] for c from 0 up to n. Four pixels to a word where the
// frame row is on a word; the image's rows are 207 pixels wide, so their
// bytes come off words of the image at any skew. Only words that hold none
// but bytes of src[0..n) are read.
static void text_or_row(uint8_t *out, const uint8_t *src, int32_t n) {
    int32_t c = 0;
    for (; c < n && !words_aligned(out + c); c++) out[c] |= src[c];
    const int32_t skew = static_cast<int32_t>(reinterpret_cast<uintptr_t>(src + c) % 4);
    // The first word in reach would start before src: four more bytes.
    if (c < skew)
        for (const int32_t four = std::min(c + 4, n); c < four; c++) out[c] |= src[c];
    // Words while the last one read ends within the row.
    const int32_t words = skew == 0 ? (n - c) / 4 : (n - c + skew - 4) / 4;
    if (words > 0) {
        uint8_t *const end = out + c + 4 * words;
        switch (skew) {
            case 0:
                text_or_words<0>(out + c, src + c, end);
                break;
            case 1:
                text_or_words<1>(out + c, src + c, end);
                break;
            case 2:
                text_or_words<2>(out + c, src + c, end);
                break;
            default:
                text_or_words<3>(out + c, src + c, end);
                break;
        }
        c += 4 * words;
    }
    for (; c < n; c++) out[c] |= src[c];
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
                    static_cast<int32_t>(c_end - c_begin));
}

void text_put(uint8_t *dst, int32_t x, int32_t y, int32_t strip, int32_t tick) {
    text_put_image(dst, texts + tga_header_bytes, text_strip_rows, x, y, strip, tick);
}
