// Feedback filter: blend tables, history image and the zooming resampler.
#include "effects/filter.h"
#include "effects/words.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

uint8_t kerto_taulu1[256 * 256];
uint8_t kerto_taulu2[256 * 256];
uint8_t kerto_taulu3[256 * 256];
int32_t kertaa_320[256];
alignas(32) uint8_t old_kokko[frame_bytes];
int32_t kokko_first_call = 1;

// The blend table filter_kokko last copied into its skewed form, null when
// the tables have been written since.
static const uint8_t *kokko_skewed_from = nullptr;

// True from init_filter until a caller writes into the tables: all three are
// then the capped sums they were built as.
static bool kokko_tables_as_built = false;

void filter_tables_changed() {
    kokko_skewed_from = nullptr;
    kokko_tables_as_built = false;
}

void init_filter() {
    filter_tables_changed();
    for (int32_t h = 0; h < 256; h++) {
        for (int32_t f = 0; f < 256; f++) {
            int32_t k = h * 256 + f;
            int32_t glow = f / 5 + (h * 90) / 100;
            kerto_taulu1[k] = static_cast<uint8_t>(glow > 255 ? 255 : glow);
            kerto_taulu2[k] = static_cast<uint8_t>(h / 2 + f / 2);
            kerto_taulu3[k] = static_cast<uint8_t>(f / 10 + (h * 90) / 100);
        }
    }
    for (int32_t k = 0; k < 256; k++) kertaa_320[k] = frame_width * k;
    kokko_tables_as_built = true;
}

void clear_old_kokko() { std::memset(old_kokko, 0, sizeof old_kokko); }

void filter_reset() {
    clear_old_kokko();
    kokko_first_call = 1;
}

// The four 8.8 steps and the start of the resampler, from the zooms and the
// angle, in double precision once per call.
struct kokko_steps {
    int32_t r0, c0, cx, sy, sx, cy;
};

static kokko_steps kokko_steps_for(int32_t zoom_x, int32_t zoom_y, int32_t angle) {
    const double pi = std::numbers::pi;
    const double turn = (2.0 * angle) * (pi / 360);
    kokko_steps k;
    k.cx = static_cast<int32_t>(zoom_x * std::cos(turn));
    k.sy = static_cast<int32_t>(zoom_y * std::sin((2.0 * angle) * (-pi / 360)));
    k.sx = static_cast<int32_t>(zoom_x * std::sin(turn));
    k.cy = static_cast<int32_t>(zoom_y * std::cos(turn));
    // Output (160, 120) always samples source (160, 120): 30720 = 120 * 256
    // and 40960 = 160 * 256 in 8.8.
    k.r0 = 30720 - 120 * k.cy - 160 * k.sy;
    k.c0 = 40960 - 120 * k.sx - 160 * k.cx;
    return k;
}

void rotate_kokko(uint8_t *dst, const uint8_t *src, int32_t width, int32_t height, int32_t zoom_x, int32_t zoom_y,
                  int32_t angle) {
    if (height <= 0) return;
    const kokko_steps k = kokko_steps_for(zoom_x, zoom_y, angle);
    rotate_kokko_rows(dst, src, width, height, k.r0, k.c0, k.cx, k.sy, k.sx, k.cy);
}

constexpr int32_t kokko_last_r = 51199;

// What one output row of the resampler reads: the lowest and highest linear
// source offsets its in-range samples can take. Rows and columns change
// linearly along the row, so the ends of the row bound them.
struct kokko_reach {
    int64_t lo, hi;
};

static kokko_reach kokko_row_reach(int32_t width, int32_t r, int32_t c, int32_t sy, int32_t cx) {
    const int64_t last = width - 1;
    const int64_t r1 = r + last * sy, c1 = c + last * cx;
    const int64_t rlo = std::max<int64_t>(std::min<int64_t>(r, r1), 1);
    const int64_t rhi = std::min<int64_t>(std::max<int64_t>(r, r1), kokko_last_r);
    const int64_t clo = std::min<int64_t>(c, c1), chi = std::max<int64_t>(c, c1);
    return {frame_width * (rlo >> 8) + (clo >> 8), frame_width * (rhi >> 8) + (chi >> 8)};
}

// One output row. When every sample of the row lies inside the source the
// tests drop out of the loop, and without a turn the source row is fixed.
static void rotate_kokko_row(uint8_t *out, const uint8_t *src, int32_t width, int32_t r, int32_t c, int32_t sy,
                             int32_t cx) {
    const int64_t last = width - 1;
    const int64_t r1 = r + last * sy;
    const kokko_reach reach = kokko_row_reach(width, r, c, sy, cx);
    const bool inside = std::min<int64_t>(r, r1) >= 1 && std::max<int64_t>(r, r1) <= kokko_last_r && reach.lo >= 0 &&
                        reach.hi < frame_bytes;
    if (inside && sy == 0) {
        const uint8_t *row = src + kertaa_320[r >> 8];
        uint8_t *const end = out + width;
        // Four samples go out in one word store, so no store waits on the
        // byte load just before it.
        constexpr bool little = std::endian::native == std::endian::little;
        constexpr int lane0 = little ? 0 : 24, lane1 = little ? 8 : 16, lane2 = little ? 16 : 8,
                      lane3 = little ? 24 : 0;
        uint8_t *const end4 = out + (width & ~3);
        auto four = [&](uint8_t *at, int32_t from) {
            uint32_t p0 = row[from >> 8], p1 = row[(from + cx) >> 8], p2 = row[(from + 2 * cx) >> 8],
                     p3 = row[(from + 3 * cx) >> 8];
            words_loads_together(p0, p1, p2, p3);
            words_store(at, p0 << lane0 | p1 << lane1 | p2 << lane2 | p3 << lane3);
        };
        if (words_aligned(out)) {
            // Eight samples a turn of the loop, which halves its overhead.
            for (uint8_t *const end8 = out + (width & ~7); out != end8; out += 8, c += 8 * cx) {
                four(out, c);
                four(out + 4, c + 4 * cx);
            }
            if (out != end4) {
                four(out, c);
                out += 4, c += 4 * cx;
            }
        }
        while (out != end4) {
            *out++ = row[c >> 8];
            c += cx;
            *out++ = row[c >> 8];
            c += cx;
            *out++ = row[c >> 8];
            c += cx;
            *out++ = row[c >> 8];
            c += cx;
        }
        for (; out != end; c += cx) *out++ = row[c >> 8];
    } else if (inside) {
        for (int32_t x = 0; x < width; x++, r += sy, c += cx) out[x] = src[kertaa_320[r >> 8] + (c >> 8)];
    } else {
        for (int32_t x = 0; x < width; x++, r += sy, c += cx) {
            // Row 0 is only taken from fractional positions; the column is
            // folded into the linear offset, which must stay in the frame.
            if (r >= 1 && r <= kokko_last_r) {
                int32_t at = kertaa_320[r >> 8] + (c >> 8);
                if (at >= 0 && at < frame_bytes) out[x] = src[at];
            }
        }
    }
}

// Without a turn every output row samples its source row at the same
// columns, and at zooms near 1 those columns run on one pixel a step for
// dozens of pixels, then repeat or skip one: a row is a few shifted copies.
// The plan of a call lists the row's output words in two kinds. A span is a
// stretch of words whose pixels come in order from `from` on: `words` words
// at output byte `at`. A seam is a word whose four pixels do not lie in a
// row: each comes from its own column.
struct kokko_span {
    int32_t at, from, words;
};
struct kokko_seam {
    int32_t at;
    int32_t from[4];
};
// Beyond this many of either a row is left to the pixel loop, where short
// spans would cost more than they save.
constexpr int32_t kokko_most_spans = 40;
static_assert(frame_width % 4 == 0, "the plan covers a row in whole words");
static kokko_span kokko_spans[kokko_most_spans];
static kokko_seam kokko_seams[kokko_most_spans];
static int32_t kokko_span_count, kokko_seam_count;

// Plans a turn-free row starting at 8.8 column c and stepping by cx; false
// where it takes more than kokko_most_spans spans or seams.
static bool kokko_plan(int32_t c, int32_t cx) {
    int32_t col[frame_width];
    for (int32_t x = 0; x < frame_width; x++, c += cx) col[x] = c >> 8;
    int32_t spans = 0, seams = 0;
    for (int32_t x = 0; x < frame_width; x += 4) {
        if (col[x + 1] == col[x] + 1 && col[x + 2] == col[x] + 2 && col[x + 3] == col[x] + 3) {
            if (spans > 0 && kokko_spans[spans - 1].at + 4 * kokko_spans[spans - 1].words == x &&
                kokko_spans[spans - 1].from + 4 * kokko_spans[spans - 1].words == col[x]) {
                kokko_spans[spans - 1].words++;
                continue;
            }
            if (spans == kokko_most_spans) return false;
            kokko_spans[spans++] = {x, col[x], 1};
        } else {
            if (seams == kokko_most_spans) return false;
            kokko_seams[seams++] = {x, {col[x], col[x + 1], col[x + 2], col[x + 3]}};
        }
    }
    kokko_span_count = spans;
    kokko_seam_count = seams;
    return true;
}

// The four bytes from byte `skew` (1..3) of word `lo` on into word `hi`.
template <int skew>
static inline uint32_t kokko_across(uint32_t lo, uint32_t hi) {
    if constexpr (std::endian::native == std::endian::little)
        return lo >> (8 * skew) | hi << (32 - 8 * skew);
    else
        return lo << (8 * skew) | hi >> (32 - 8 * skew);
}

// Copies `words` words to the word-aligned d from s, which lies `skew` bytes
// into a word: each word stored is put together from the two source words
// it spans, each of which holds bytes of the copy.
template <int skew>
static void kokko_copy_words(uint8_t *d, const uint8_t *s, int32_t words) {
    if constexpr (skew == 0) {
        for (; words >= 4; words -= 4, d += 16, s += 16) {
            const uint32_t a = words_load(s), b = words_load(s + 4), c = words_load(s + 8), e = words_load(s + 12);
            words_store(d, a);
            words_store(d + 4, b);
            words_store(d + 8, c);
            words_store(d + 12, e);
        }
        for (; words > 0; words--, d += 4, s += 4) words_store(d, words_load(s));
    } else {
        // Four words a turn of the loop, whose loads go out together.
        const uint8_t *w = s - skew;
        uint32_t lo = words_load(w);
        for (; words >= 4; words -= 4, d += 16, w += 16) {
            const uint32_t a = words_load(w + 4), b = words_load(w + 8), c = words_load(w + 12), e = words_load(w + 16);
            words_store(d, kokko_across<skew>(lo, a));
            words_store(d + 4, kokko_across<skew>(a, b));
            words_store(d + 8, kokko_across<skew>(b, c));
            words_store(d + 12, kokko_across<skew>(c, e));
            lo = e;
        }
        for (; words > 0; words--, d += 4, w += 4) {
            const uint32_t hi = words_load(w + 4);
            words_store(d, kokko_across<skew>(lo, hi));
            lo = hi;
        }
    }
}

// One output row as planned from source row `row`; out and row start on a
// word.
static void kokko_copy_planned(uint8_t *out, const uint8_t *row) {
    for (const kokko_span *span = kokko_spans, *end = span + kokko_span_count; span != end; span++) {
        uint8_t *const d = out + span->at;
        const uint8_t *const s = row + span->from;
        switch (span->from & 3) {
            case 0:
                kokko_copy_words<0>(d, s, span->words);
                break;
            case 1:
                kokko_copy_words<1>(d, s, span->words);
                break;
            case 2:
                kokko_copy_words<2>(d, s, span->words);
                break;
            default:
                kokko_copy_words<3>(d, s, span->words);
                break;
        }
    }
    constexpr bool little = std::endian::native == std::endian::little;
    for (const kokko_seam *seam = kokko_seams, *end = seam + kokko_seam_count; seam != end; seam++) {
        uint32_t p0 = row[seam->from[0]], p1 = row[seam->from[1]], p2 = row[seam->from[2]], p3 = row[seam->from[3]];
        words_loads_together(p0, p1, p2, p3);
        words_store(out + seam->at, little ? p0 | p1 << 8 | p2 << 16 | p3 << 24 : p3 | p2 << 8 | p1 << 16 | p0 << 24);
    }
}

void rotate_kokko_rows(uint8_t *dst, const uint8_t *src, int32_t width, int32_t height, int32_t r0, int32_t c0,
                       int32_t cx, int32_t sy, int32_t sx, int32_t cy) {
    for (int32_t y = 0; y < height; y++)
        rotate_kokko_row(dst + y * width, src, width, r0 + y * cy, c0 + y * sx, sy, cx);
}

// One row of the blend through a table whose rows lie `pitch` bytes apart.
template <int32_t pitch>
static void filter_blend_row(uint8_t *frame, const uint8_t *history, const uint8_t *blend) {
    for (uint8_t *const end = frame + frame_width; frame != end;) {
        *frame = blend[*history++ * pitch + *frame];
        frame++;
        *frame = blend[*history++ * pitch + *frame];
        frame++;
        *frame = blend[*history++ * pitch + *frame];
        frame++;
        *frame = blend[*history++ * pitch + *frame];
        frame++;
    }
}

void filter_blend(uint8_t *frame, const uint8_t *blend) {
    for (int32_t y = 0; y < frame_height; y++)
        filter_blend_row<256>(frame + frame_width * y, old_kokko + frame_width * y, blend);
}

// With 256-byte rows every table row starts in the same cache set, so the
// set of an entry follows the frame level alone: a picture of few levels
// (the tunnel's 150, the white of saturated video) crowds its lookups into
// one or two of the eight sets of a 64-way cache. filter_kokko reads the
// table into rows 288 bytes apart, where the set also follows the history
// level, and looks up that copy; the copy is made again only when the table
// changes (another selector, or the tables written).
constexpr int32_t kokko_skew_pitch = 288;
alignas(32) static uint8_t kokko_skewed[256 * kokko_skew_pitch];

// Every table init_filter builds is a sum of a frame term and a history term,
// capped at 255: min(255, frame_part[f] + history_part[h]), with both terms 0
// at level 0. Two 256-byte halves then stand for the 64 KB table and stay in
// the cache, where the table's lookups miss in thousands a frame. kokko_split
// tells whether the table in use is still as built; its halves are its row 0
// and column 0.
static uint8_t kokko_history_part[256];
static bool kokko_split;
// min(s, 255) for every sum s of two halves: one load where a compare and a
// conditional move would take two instructions. The frame's half is kept as
// where its part starts in that table, so the blend is
// kokko_capped_from[f][history_part[h]] with no add.
static uint8_t kokko_capped[511];
static const uint8_t *kokko_capped_from[256];

static void kokko_split_table(const uint8_t *blend) {
    for (int32_t i = 0; i < 511; i++) kokko_capped[i] = static_cast<uint8_t>(std::min(i, 255));
    for (int32_t i = 0; i < 256; i++) {
        kokko_history_part[i] = blend[i * 256];
        kokko_capped_from[i] = kokko_capped + blend[i];
    }
}

// The halves reached through pointers the compiler cannot see through, so
// each keeps a register of its own.
static const uint8_t *const *volatile kokko_capped_from_at = kokko_capped_from;
static const uint8_t *volatile kokko_history_part_at = kokko_history_part;

// The level in byte lane `shift` of w looked up in table: masked in place
// and shifted down by the load's address, two instructions (the empty asm
// keeps the compiler from making that a shift and a mask before the load).
static inline int32_t kokko_lane(const uint8_t *table, uint32_t w, int shift) {
    if (shift == 0) return table[w & 255];
    if (shift == 24) return table[w >> 24];
    uint32_t masked = w & 255u << shift;
    __asm__("" : "+r"(masked));
    return table[masked >> shift];
}

// The same for a table of pointers: the masked lane shifted down to the
// entry's byte offset.
static inline const uint8_t *kokko_lane(const uint8_t *const *table, uint32_t w, int shift) {
    if (shift == 0) return table[w & 255];
    if (shift == 24) return table[w >> 24];
    constexpr int entry_shift = std::bit_width(sizeof *table) - 1;
    uint32_t masked = w & 255u << shift;
    __asm__("" : "+r"(masked));
    return *reinterpret_cast<const uint8_t *const *>(reinterpret_cast<const uint8_t *>(table) +
                                                     (masked >> (shift - entry_shift)));
}

// Four pixels a step: the frame's and the history's come in one word load
// each, so the lookups wait on no byte load; each group of lookups is issued
// before the next uses it.
static void filter_blend_split_row(uint8_t *frame, const uint8_t *history) {
    const uint8_t *const *from = kokko_capped_from_at;
    const uint8_t *hp = kokko_history_part_at;
    constexpr bool little = std::endian::native == std::endian::little;
    auto four = [&](uint8_t *at, const uint8_t *was) {
        const uint32_t f = words_load(at), h = words_load(was);
        const uint8_t *r0 = kokko_lane(from, f, 0), *r1 = kokko_lane(from, f, 8), *r2 = kokko_lane(from, f, 16),
                      *r3 = kokko_lane(from, f, 24);
        int32_t h0 = kokko_lane(hp, h, 0), h1 = kokko_lane(hp, h, 8), h2 = kokko_lane(hp, h, 16),
                h3 = kokko_lane(hp, h, 24);
        // The eight loads are issued before any of them is used.
        __asm__("" : "+r"(r0), "+r"(r1), "+r"(r2), "+r"(r3), "+r"(h0), "+r"(h1), "+r"(h2), "+r"(h3));
        const uint8_t c0 = r0[h0], c1 = r1[h1], c2 = r2[h2], c3 = r3[h3];
        // Four byte stores into the line just read take no more cycles than
        // putting the word together and storing it.
        at[little ? 0 : 3] = c0;
        at[little ? 1 : 2] = c1;
        at[little ? 2 : 1] = c2;
        at[little ? 3 : 0] = c3;
    };
    // Eight pixels a turn of the loop, which halves its overhead.
    static_assert(frame_width % 8 == 0, "the blend takes a row eight pixels a turn");
    for (uint8_t *const end = frame + frame_width; frame != end; frame += 8, history += 8) {
        four(frame, history);
        four(frame + 4, history + 4);
    }
}

// The sweep of one filter_kokko call: the frame, the resampler's steps and
// plan, the next frame row to blend (j) and the next history row to make (y).
struct kokko_sweep_state {
    uint8_t *frame;
    kokko_steps k;
    bool planned;
    int32_t clo, chi;  // the source columns of a planned row
    int32_t j, y;
};
static kokko_sweep_state kokko_sweep;

// The linear offset past the last source pixel history row y reads.
static int64_t kokko_reach_hi(int32_t y) {
    const kokko_sweep_state &s = kokko_sweep;
    const int32_t r = s.k.r0 + y * s.k.cy;
    // With a plan every row reads the same columns, so what a row reaches
    // follows from its source row alone.
    if (s.planned) return frame_width * (std::min(r, kokko_last_r) >> 8) + s.chi;
    return kokko_row_reach(frame_width, r, s.k.c0 + y * s.k.sx, s.k.sy, s.k.cx).hi;
}

static void kokko_resample(int32_t y) {
    const kokko_sweep_state &s = kokko_sweep;
    const int32_t r = s.k.r0 + y * s.k.cy, c = s.k.c0 + y * s.k.sx;
    uint8_t *const out = old_kokko + frame_width * y;
    if (s.planned && r >= 1 && r <= kokko_last_r && frame_width * (r >> 8) + s.clo >= 0 &&
        frame_width * (r >> 8) + s.chi < frame_bytes)
        kokko_copy_planned(out, s.frame + kertaa_320[r >> 8]);
    else
        rotate_kokko_row(out, s.frame, frame_width, r, c, s.k.sy, s.k.cx);
}

// The frame rows the sweep is done with: blended, and read by no history row
// still to be made. A planned sweep whose rows go down the source reads no
// row above that of its next history row (or the one before, where its
// columns reach left of the row); any other is done with none until its end.
static int32_t kokko_settled() {
    const kokko_sweep_state &s = kokko_sweep;
    if (s.y == frame_height) return s.j;
    if (!s.planned || s.k.cy <= 0) return 0;
    const int32_t lowest = frame_width * (std::max(s.k.r0 + s.y * s.k.cy, 0) >> 8) + s.clo;
    const int32_t row = lowest >= 0 ? lowest / frame_width : -((frame_width - 1 - lowest) / frame_width);
    return std::max(0, std::min(s.j, row));
}

void filter_kokko_start(uint8_t *frame, int32_t zoom, int32_t angle, int32_t table) {
    if (kokko_first_call) {
        init_filter();
        clear_old_kokko();
        kokko_first_call = 0;
    }
    const uint8_t *blend = table == 0 ? kerto_taulu1 : table == 1 ? kerto_taulu2 : kerto_taulu3;
    if (blend != kokko_skewed_from) {
        kokko_split = kokko_tables_as_built;
        if (kokko_split)
            kokko_split_table(blend);
        else
            for (int32_t h = 0; h < 256; h++) std::memcpy(kokko_skewed + h * kokko_skew_pitch, blend + h * 256, 256);
        kokko_skewed_from = blend;
    }
    kokko_sweep_state &s = kokko_sweep;
    s.frame = frame;
    s.k = kokko_steps_for(zoom, zoom, angle);
    // The plan takes whole source words, which needs a frame on a word.
    s.planned = s.k.sx == 0 && s.k.sy == 0 && words_aligned(frame) && kokko_plan(s.k.c0, s.k.cx);
    const int32_t c1 = s.k.c0 + (frame_width - 1) * s.k.cx;
    s.clo = std::min(s.k.c0, c1) >> 8;
    s.chi = std::max(s.k.c0, c1) >> 8;
    s.j = s.y = 0;
}

// Blend and resample in one sweep down the frame, so that the rows the
// resampler reads and writes are still in the cache from the blend. A history
// row is rewritten only once the blend has read it, and only from frame rows
// the blend has finished: the result is that of the two passes one after the
// other.
void filter_kokko_settle(int32_t rows) {
    kokko_sweep_state &s = kokko_sweep;
    while (kokko_settled() < rows) {
        if (s.j == frame_height) {
            for (; s.y < frame_height; s.y++) kokko_resample(s.y);
            break;
        }
        uint8_t *const row = s.frame + frame_width * s.j;
        if (kokko_split)
            filter_blend_split_row(row, old_kokko + frame_width * s.j);
        else
            filter_blend_row<kokko_skew_pitch>(row, old_kokko + frame_width * s.j, kokko_skewed);
        // A history row is made once the rows it reads are blended.
        for (; s.y <= s.j && kokko_reach_hi(s.y) < frame_width * (s.j + 1); s.y++) kokko_resample(s.y);
        s.j++;
    }
}

void filter_kokko(uint8_t *frame, int32_t /*tick*/, int32_t zoom, int32_t angle, int32_t table) {
    filter_kokko_start(frame, zoom, angle, table);
    filter_kokko_settle(frame_height);
}
