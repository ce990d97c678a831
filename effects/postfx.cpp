// Block brightening, film dust and the rolling film strip.
#include "effects/postfx.h"
#include "effects/frame_size.h"
#include "effects/words.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <utility>

const uint8_t dust_pattern_a[16] = {
    0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0,
};
const uint8_t dust_pattern_b[16] = {
    0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0,
};

// Lane by lane a + lanes capped at 255, for lanes holding one level c below
// 128 in each byte: the low seven bits of each lane add without reaching the
// next lane, and a lane passes 255 exactly when its top bit and the carry
// into it are both set. Eight instructions where the general sum takes
// thirteen.
static inline uint32_t blox_add_low(uint32_t a, uint32_t lanes) {
    constexpr uint32_t low7 = 0x7f7f7f7fu, top = 0x80808080u;
    const uint32_t t = (a & low7) + lanes;
    const uint32_t a_top = a & top;
    const uint32_t carry = t & a_top;
    return (t ^ a_top) | ((carry << 1) - (carry >> 7));
}

// The same for c from 128 to 255, lanes holding c - 128: a lane passes 255
// when its top bit or the carry into it is set, and otherwise its top bit
// comes out set.
static inline uint32_t blox_add_high(uint32_t a, uint32_t lanes) {
    constexpr uint32_t low7 = 0x7f7f7f7fu, top = 0x80808080u;
    const uint32_t t = (a & low7) + lanes;
    const uint32_t carry = (t | a) & top;
    return t | top | ((carry << 1) - (carry >> 7));
}

// How a block's words are raised, by its raise c (-256..256, not 0).
enum blox_kind { blox_white, blox_low, blox_high, blox_wrap };

// One word of a block raised: white for 256, capped with `lanes` as
// blox_add_low or blox_add_high take them, or wrapping below 0.
template <blox_kind kind>
static inline uint32_t blox_word(uint32_t w, uint32_t lanes) {
    if constexpr (kind == blox_white)
        return 0xffffffffu;
    else if constexpr (kind == blox_low)
        return blox_add_low(w, lanes);
    else if constexpr (kind == blox_high)
        return blox_add_high(w, lanes);
    else
        return words_add_wrapped(w, lanes);
}

// Raises the words of a block, `words` a row over `rows` rows, by the same
// raise: two words a turn of the loop, the odd one first.
template <blox_kind kind>
static void blox_words(uint8_t *p, int32_t words, int32_t rows, uint32_t lanes) {
    const bool odd = words & 1;
    for (; rows > 0; rows--, p += frame_width) {
        uint8_t *w = p;
        uint8_t *const end = p + 4 * words;
        if (odd) {
            words_store(w, blox_word<kind>(kind == blox_white ? 0 : words_load(w), lanes));
            w += 4;
        }
        for (; w != end; w += 8) {
            uint32_t a = 0, b = 0;
            if constexpr (kind != blox_white) a = words_load(w), b = words_load(w + 4);
            words_store(w, blox_word<kind>(a, lanes));
            words_store(w + 4, blox_word<kind>(b, lanes));
        }
    }
}

// blox_words for the rows of the show's blocks, 20 and 32 pixels wide on a
// word: a row's words written out one after the other, with no loop.
template <blox_kind kind, int... word>
static void blox_words_fixed(uint8_t *p, int32_t rows, uint32_t lanes, std::integer_sequence<int, word...>) {
    for (; rows > 0; rows--, p += frame_width)
        (words_store(p + 4 * word, blox_word<kind>(kind == blox_white ? 0 : words_load(p + 4 * word), lanes)), ...);
}

template <blox_kind kind>
static void blox_block(uint8_t *p, int32_t words, int32_t rows, uint32_t lanes) {
    if (words == 5)
        blox_words_fixed<kind>(p, rows, lanes, std::make_integer_sequence<int, 5>{});
    else if (words == 8)
        blox_words_fixed<kind>(p, rows, lanes, std::make_integer_sequence<int, 8>{});
    else
        blox_words<kind>(p, words, rows, lanes);
}

// Raises one column of `rows` pixels by c: capped at 255 from above,
// wrapping below 0.
static void blox_column(uint8_t *p, int32_t rows, int32_t c) {
    for (; rows > 0; rows--, p += frame_width) {
        const int32_t v = *p + c;
        *p = v < 256 ? static_cast<uint8_t>(v) : 255;
    }
}

// Raises the width x rows block at p by c (-256..256). Every row starts at
// the same place in a word, so the columns before the first whole word and
// after the last are done a column at a time, the rest a word at a time.
static void blox_raise(uint8_t *p, int32_t width, int32_t rows, int32_t c) {
    if (c == 0) return;
    const int32_t head = std::min<int32_t>(width, static_cast<int32_t>(-reinterpret_cast<uintptr_t>(p) & 3));
    const int32_t words = (width - head) / 4;
    for (int32_t x = 0; x < head; x++) blox_column(p + x, rows, c);
    for (int32_t x = head + 4 * words; x < width; x++) blox_column(p + x, rows, c);
    if (words == 0) return;
    uint8_t *const w = p + head;
    if (c == 256)
        blox_block<blox_white>(w, words, rows, 0);
    else if (c < 0)
        blox_block<blox_wrap>(w, words, rows, static_cast<uint32_t>(c & 255) * 0x01010101u);
    else if (c < 128)
        blox_block<blox_low>(w, words, rows, static_cast<uint32_t>(c) * 0x01010101u);
    else
        blox_block<blox_high>(w, words, rows, static_cast<uint32_t>(c - 128) * 0x01010101u);
}

// The block's raise, narrowed to -256..256 with the same result per pixel:
// from 256 up everything saturates, and below 0 only the low 8 bits of the
// sum are kept.
static int32_t blox_narrow(int64_t raise) {
    return raise >= 256 ? 256 : raise >= 0 ? static_cast<int32_t>(raise) : static_cast<int32_t>(raise & 255) - 256;
}

void blox_band(uint8_t *frame, int32_t size, int32_t gain, int32_t bias, int32_t y0) {
    if (size < 1 || y0 < 0 || y0 >= frame_height) return;
    // The sum of a block's samples times the gain is worked out in 32 bits
    // where it provably fits (the frame loop's gains always do: a 20-pixel
    // block holds 49 samples), in 64 bits otherwise.
    const int64_t most =
        int64_t{255} * ((std::min(size, frame_width) + 2) / 3) * ((std::min(size, frame_height) + 2) / 3);
    const bool narrow = std::abs(int64_t{gain}) * most <= INT32_MAX;
    const int32_t y1 = std::min(y0 + size, frame_height);
    for (int32_t x0 = 0; x0 < frame_width; x0 += size) {
        const int32_t x1 = std::min(x0 + size, frame_width);
        // Every third pixel of every third row, two a turn of the loop.
        const int32_t count = ((x1 - x0 + 2) / 3) * ((y1 - y0 + 2) / 3);
        int32_t sum = 0;
        for (int32_t y = y0; y < y1; y += 3) {
            const uint8_t *q = frame + y * frame_width + x0;
            const uint8_t *const end = frame + y * frame_width + x1;
            for (; end - q > 3; q += 6) sum += q[0] + q[3];
            if (q < end) sum += q[0];
        }
        const int64_t raise =
            narrow ? int64_t{(sum * gain) / 255 / count} + bias : (int64_t{sum} * gain) / 255 / count + bias;
        blox_raise(frame + y0 * frame_width + x0, x1 - x0, y1 - y0, blox_narrow(raise));
    }
}

void blox(uint8_t *frame, int32_t size, int32_t gain, int32_t bias) {
    if (size < 1) return;
    for (int32_t y0 = 0; y0 < frame_height; y0 += size) blox_band(frame, size, gain, bias, y0);
}

static void halve(uint8_t *frame, int32_t at) { frame[at] = static_cast<uint8_t>(frame[at] >> 1); }

noise_spots noise_place(int32_t t) {
    noise_spots s{};
    s.scratch = -1;
    // A negative tick would give negative speck rows; the demo tick never is.
    if (t < 0) return s;
    const int64_t tt = static_cast<int64_t>(t);

    // Scratch: present in the odd 50-tick periods, except every 15th tick.
    const int32_t lines = (t / 50) % 2;
    for (int32_t i = 0; i < lines; i++) {
        if ((tt + i) % 15 == 0) continue;
        const double x = (0.1 * i + 320 * std::sin(static_cast<double>(2 * i) + 0.05 * t)) +
                         static_cast<double>(320 + i * (tt + 160));
        s.scratch = static_cast<int32_t>(static_cast<int64_t>(x) % frame_width);
    }

    // Specks: 10 to 19 darkened pixels.
    s.specks = (t / 20) % 10 + 10;
    for (int32_t i = 0; i < s.specks; i++) {
        const int32_t col = static_cast<int32_t>((tt * tt + i * i + 19 * i) % frame_width);
        const int32_t row = static_cast<int32_t>((17 * tt + 10 * i + col) % frame_height);
        s.speck[i] = row * frame_width + col;
    }

    // Dust: one black 4x4 patch, whose origin stays below 62720 = 196 rows
    // so the four rows fit; fmod of the truncated sum equals the integer
    // remainder and stays defined even where the sum outgrows 32 bits.
    const uint64_t base = 13u * static_cast<uint64_t>(tt * tt) + 1000u;
    const double p = std::trunc(static_cast<double>(base) + 500 * std::sin(t));
    s.origin = static_cast<int32_t>(std::fmod(p, 62720.0));
    s.pattern = t % 3 != 0 ? dust_pattern_a : dust_pattern_b;
    return s;
}

void noise_rows(uint8_t *frame, const noise_spots &s, int32_t y0, int32_t y1) {
    if (s.pattern == nullptr) return;
    const int32_t lo = std::max(y0, 0) * frame_width, hi = std::min(y1, frame_height) * frame_width;
    if (s.scratch >= 0)
        for (int32_t at = lo + s.scratch; at < hi; at += frame_width) halve(frame, at);
    for (int32_t i = 0; i < s.specks; i++)
        if (s.speck[i] >= lo && s.speck[i] < hi) halve(frame, s.speck[i]);
    for (int32_t r = 0; r < 4; r++)
        for (int32_t k = 0; k < 4; k++) {
            const int32_t at = s.origin + frame_width * r + k;
            if (s.pattern[r * 4 + k] && at >= lo && at < hi) frame[at] = 0;
        }
}

// The sines of the scratch and the dust patch are worked out once per
// frame; the pixels are touched in integer code only.
void noise(uint8_t *frame, int32_t t) { noise_rows(frame, noise_place(t), 0, frame_height); }

int32_t filmi_roll(float position) {
    // trunc(position * 200) rem 200, taken through fmod so that a huge or
    // negative roll stays defined; the two agree wherever the product fits.
    const float b = position * 200.0f;
    return std::isfinite(b) ? static_cast<int32_t>(std::fmod(b, 200.0f)) : 0;
}

void filmi(uint8_t *dst, const uint8_t *src, float position) { filmi_rows(dst, src, filmi_roll(position)); }

// The strip's edges: columns 0..35 and 284..319 of a row without a hole, of
// a hole's rounded end and of a hole's full width. Columns 34, 35, 284 and
// 285 belong to the picture and are 0 here.
struct filmi_edges {
    alignas(4) uint8_t left[36];
    alignas(4) uint8_t right[36];
};

constexpr filmi_edges filmi_edges_for(bool hole, int32_t e) {
    filmi_edges edges{};
    if (hole)
        for (int32_t x = 6 + e; x < 6 + e + (e ? 20 : 22); x++) edges.left[x] = edges.right[x + 286 - 284] = 255;
    return edges;
}

constexpr filmi_edges filmi_no_hole = filmi_edges_for(false, 0), filmi_hole_end = filmi_edges_for(true, 1),
                      filmi_hole = filmi_edges_for(true, 0);

// Row i of the film strip for a roll of s rows. On words, each byte is
// written once and a word at a time: the strip's stores go out to memory
// through the write buffer, which drains a word of a line at a time.
static void filmi_row(uint8_t *dst, const uint8_t *src, int32_t s, int32_t i) {
    const int32_t c = s + i;
    const int32_t q = c % frame_height;
    uint8_t *row = dst + i * frame_width;
    // The film frame's picture; the rows between frames form a black bar.
    const bool picture = q >= 9 && q <= 191;
    const uint8_t *const pic = src + q * frame_width;
    // Sprocket holes: every other 20-row stretch, with rounded ends.
    const bool hole = (c / 20) % 2 != 0, end = c % 20 == 0 || c % 20 == 19;
    if (!words_aligned(row) || (picture && !words_aligned(pic))) {
        if (picture)
            std::memcpy(row + 34, pic + 34, 252);
        else
            std::memset(row + 34, 0, 252);
        std::memset(row, 0, 34);
        std::memset(row + 286, 0, 34);
        if (hole) {
            const int32_t e = end ? 1 : 0, w = e ? 20 : 22;
            std::memset(row + 6 + e, 255, w);
            std::memset(row + 292 + e, 255, w);
        }
        return;
    }
    const filmi_edges &edges = !hole ? filmi_no_hole : end ? filmi_hole_end : filmi_hole;
    // The picture's first two bytes end the word at column 32, its last two
    // start the word at column 284.
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr uint32_t high_half = little ? 0xffff0000u : 0x0000ffffu;
    uint32_t first = words_load(edges.left + 32), last = words_load(edges.right);
    if (picture) {
        first |= words_load(pic + 32) & high_half;
        last |= words_load(pic + 284) & ~high_half;
    }
    for (int32_t x = 0; x < 32; x += 4) words_store(row + x, words_load(edges.left + x));
    words_store(row + 32, first);
    if (picture)
        std::memcpy(row + 36, pic + 36, 248);
    else
        std::memset(row + 36, 0, 248);
    words_store(row + 284, last);
    for (int32_t x = 288; x < 320; x += 4) words_store(row + x, words_load(edges.right + x - 284));
}

void filmi_rows(uint8_t *dst, const uint8_t *src, int32_t s) {
    for (int32_t i = 0; i < frame_height; i++) filmi_row(dst, src, s, i);
}

void filmi_band(uint8_t *dst, const uint8_t *src, int32_t s, int32_t q0, int32_t q1) {
    if (q0 <= 0)
        for (int32_t i = 0; i < frame_height; i++) {
            const int32_t q = (s + i) % frame_height;
            if (q < 9 || q > 191) filmi_row(dst, src, s, i);
        }
    for (int32_t q = std::max(q0, 9); q < std::min(q1, 192); q++) {
        // The row that shows source row q, if any: (s + i) rem 200 must be q.
        const int32_t i = (q - s + frame_height) % frame_height;
        if ((s + i) % frame_height == q) filmi_row(dst, src, s, i);
    }
}
