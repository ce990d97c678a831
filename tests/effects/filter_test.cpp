// Feedback filter: blend tables, history handling and the resampler's map.
#include "effects/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t n_pixels = frame_bytes;

class Filter : public ::testing::Test {
protected:
    void SetUp() override {
        init_filter();
        // Run the first-call set-up now so each test starts from a known
        // history it sets itself.
        uint8_t scratch[n_pixels] = {};
        filter_kokko(scratch, 0, 256, 0, 0);
        clear_old_kokko();
    }
    void TearDown() override { init_filter(); }

    static void fill_ramp(uint8_t *frame) {
        for (int32_t k = 0; k < n_pixels; k++) frame[k] = static_cast<uint8_t>((k * 7 + k / 320) & 255);
    }
};

TEST_F(Filter, TableEntries) {
    struct Case {
        const uint8_t *table;
        int32_t h, f, want;
    };
    const Case cases[] = {
        {kerto_taulu1, 255, 255, 255},                                 // 280, capped
        {kerto_taulu2, 255, 255, 254}, {kerto_taulu3, 255, 255, 254},  // never capped
        {kerto_taulu1, 100, 50, 100},  {kerto_taulu1, 0, 255, 51},    {kerto_taulu1, 255, 0, 229},
        {kerto_taulu1, 0, 4, 0},       {kerto_taulu2, 1, 1, 0},  // each level halved before adding
        {kerto_taulu2, 0, 255, 127},   {kerto_taulu3, 0, 255, 25},    {kerto_taulu3, 10, 9, 9},
    };
    for (const Case &c : cases) EXPECT_EQ(c.table[c.h * 256 + c.f], c.want) << "h " << c.h << " f " << c.f;
    EXPECT_EQ(kertaa_320[0], 0);
    EXPECT_EQ(kertaa_320[1], 320);
    EXPECT_EQ(kertaa_320[199], 63680);
    EXPECT_EQ(kertaa_320[255], 81600);
}

TEST_F(Filter, FirstCallRebuildsTablesAndClearsHistory) {
    std::memset(old_kokko, 99, sizeof old_kokko);
    std::memset(kerto_taulu1, 7, sizeof kerto_taulu1);
    kokko_first_call = 1;
    uint8_t frame[n_pixels];
    fill_ramp(frame);
    uint8_t before[n_pixels];
    std::memcpy(before, frame, sizeof frame);

    filter_kokko(frame, 0, 250, 0, 0);

    EXPECT_EQ(kokko_first_call, 0);
    for (int32_t k = 0; k < n_pixels; k++) ASSERT_EQ(frame[k], before[k] / 5) << k;
}

TEST_F(Filter, ClearThenBlendUsesZeroHistoryWithoutRebuild) {
    uint8_t frame[n_pixels];
    fill_ramp(frame);
    filter_kokko(frame, 1, 250, 0, 0);  // leaves a nonzero history
    clear_old_kokko();
    kerto_taulu1[0 * 256 + 200] = 1;  // a rebuild would undo this
    filter_tables_changed();

    uint8_t probe[n_pixels];
    std::memset(probe, 200, sizeof probe);
    probe[5] = 255;
    filter_kokko(probe, 2, 250, 0, 0);
    EXPECT_EQ(probe[0], 1);
    EXPECT_EQ(probe[5], 51);
    EXPECT_EQ(kokko_first_call, 0);
}

TEST_F(Filter, TableSelector) {
    struct Case {
        int32_t table, want;
    };
    // History 200 and frame 100 give a different level in each table.
    const Case cases[] = {{0, 200}, {1, 150}, {2, 190}, {-1, 190}, {7, 190}};
    for (const Case &c : cases) {
        std::memset(old_kokko, 200, sizeof old_kokko);
        uint8_t frame[n_pixels];
        std::memset(frame, 100, sizeof frame);
        filter_kokko(frame, 0, 250, 0, c.table);
        EXPECT_EQ(frame[0], c.want) << "table " << c.table;
        EXPECT_EQ(frame[n_pixels - 1], c.want) << "table " << c.table;
    }
}

TEST_F(Filter, TickChangesNothing) {
    std::vector<uint8_t> history(n_pixels);
    for (int32_t k = 0; k < n_pixels; k++) history[k] = static_cast<uint8_t>(k * 13);
    uint8_t a[n_pixels], b[n_pixels];
    fill_ramp(a);
    fill_ramp(b);

    std::memcpy(old_kokko, history.data(), n_pixels);
    filter_kokko(a, 0, 250, 1, 0);
    std::vector<uint8_t> history_a(old_kokko, old_kokko + n_pixels);

    std::memcpy(old_kokko, history.data(), n_pixels);
    filter_kokko(b, 12345, 250, 1, 0);

    EXPECT_EQ(0, std::memcmp(a, b, n_pixels));
    EXPECT_EQ(0, std::memcmp(history_a.data(), old_kokko, n_pixels));
}

TEST_F(Filter, Zoom256KeepsHistoryRowZero) {
    std::memset(old_kokko, 3, sizeof old_kokko);
    uint8_t frame[n_pixels];
    fill_ramp(frame);
    filter_kokko(frame, 0, 256, 0, 0);
    for (int32_t x = 0; x < 320; x++) ASSERT_EQ(old_kokko[x], 3) << x;
    EXPECT_EQ(0, std::memcmp(old_kokko + 320, frame + 320, n_pixels - 320));
}

// The history of each frame-loop setting is the source sampled at
// row (r0 + y*cy + x*sy) >> 8 and column (c0 + y*sx + x*cx) >> 8.
TEST_F(Filter, FrameLoopSettingsMapEveryPixel) {
    struct Case {
        int32_t zoom, angle, cx, sy, sx, cy, r0, c0;
    };
    const Case cases[] = {
        {250, 0, 250, 0, 0, 250, 720, 960},
        {245, 0, 245, 0, 0, 245, 1320, 1760},
        {250, 1, 249, -4, 4, 249, 1480, 640},
    };
    // Sources that name each pixel's row, its column's low byte and its
    // column's high bit.
    static uint8_t rows[n_pixels], cols[n_pixels], cols_hi[n_pixels];
    for (int32_t k = 0; k < n_pixels; k++) {
        rows[k] = static_cast<uint8_t>(k / 320);
        cols[k] = static_cast<uint8_t>(k % 320);
        cols_hi[k] = static_cast<uint8_t>(k % 320 / 256);
    }
    static uint8_t got_row[n_pixels], got_col[n_pixels], got_hi[n_pixels];
    for (const Case &c : cases) {
        std::memset(got_row, 250, sizeof got_row);  // no source row is 250
        rotate_kokko(got_row, rows, 320, 200, c.zoom, c.zoom, c.angle);
        rotate_kokko(got_col, cols, 320, 200, c.zoom, c.zoom, c.angle);
        rotate_kokko(got_hi, cols_hi, 320, 200, c.zoom, c.zoom, c.angle);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 200; y++) {
            for (int32_t x = 0; x < 320; x++) {
                const int32_t k = y * 320 + x;
                const int32_t want_row = (c.r0 + y * c.cy + x * c.sy) >> 8;
                const int32_t want_col = (c.c0 + y * c.sx + x * c.cx) >> 8;
                const int32_t got = got_hi[k] * 256 + got_col[k];
                if (got_row[k] != want_row || got != want_col) wrong++;
            }
        }
        EXPECT_EQ(wrong, 0) << "zoom " << c.zoom << " angle " << c.angle;
        // The fixed point (160, 120) maps onto itself.
        EXPECT_EQ(got_row[120 * 320 + 160], 120);
        EXPECT_EQ(got_col[120 * 320 + 160], 160);
    }
}

// A call blends the whole frame and then resamples it into the history,
// whatever the zoom, the turn and the table: with a busy history and frame,
// the frame and the history come out as the two steps made one after the
// other. The last table has one entry off the capped sum of its row 0 and
// column 0, which the blend must still look up as written.
TEST_F(Filter, OneCallIsTheBlendThenTheResample) {
    struct Case {
        int32_t zoom, angle;
    };
    // Without a turn, zooms near 256 make the history rows as shifted
    // copies: repeating a column (231, 245, 250), skipping one (262), or
    // neither (256, whose row 0 keeps the history).
    const Case cases[] = {{250, 0}, {245, 0}, {231, 0},   {262, 0},  {256, 0},
                          {250, 1}, {300, 0}, {200, -30}, {256, 90}, {180, 7}};
    struct Table {
        int32_t selector;
        const uint8_t *entries;
        int32_t poked;  // an entry made one higher, or -1
    };
    const Table tables[] = {
        {0, kerto_taulu1, -1}, {1, kerto_taulu2, -1}, {2, kerto_taulu3, -1}, {0, kerto_taulu1, 37 * 256 + 211}};
    static uint8_t history[n_pixels], frame[n_pixels], want_frame[n_pixels], want_history[n_pixels];
    uint32_t seed = 7;
    for (const Table &t : tables) {
        if (t.poked >= 0) {
            kerto_taulu1[t.poked]++;
            filter_tables_changed();
        }
        for (const Case &c : cases) {
            for (int32_t k = 0; k < n_pixels; k++) {
                history[k] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
                frame[k] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
            }
            if (t.poked >= 0) history[100] = 37, frame[100] = 211;
            for (int32_t k = 0; k < n_pixels; k++) want_frame[k] = t.entries[history[k] * 256 + frame[k]];
            std::memcpy(want_history, history, sizeof history);
            rotate_kokko(want_history, want_frame, 320, 200, c.zoom, c.zoom, c.angle);

            std::memcpy(old_kokko, history, sizeof history);
            filter_kokko(frame, 0, c.zoom, c.angle, t.selector);
            EXPECT_EQ(std::memcmp(frame, want_frame, sizeof frame), 0)
                << "table " << t.selector << " poked " << t.poked << " zoom " << c.zoom << " angle " << c.angle;
            EXPECT_EQ(std::memcmp(old_kokko, want_history, sizeof history), 0)
                << "table " << t.selector << " poked " << t.poked << " zoom " << c.zoom << " angle " << c.angle;
        }
    }
}

// The feedback in steps: once filter_kokko_settle(rows) returns, frame rows
// 0..rows-1 are final and the resampler no longer reads them, so writing
// over them (as the steps after the feedback do, a band at a time) changes
// neither the rest of the frame nor the history: both come out as from one
// call, whatever the zoom and turn.
TEST_F(Filter, SettledRowsAreFinalAndNoLongerRead) {
    struct Case {
        int32_t zoom, angle, band;
    };
    const Case cases[] = {{250, 0, 20}, {245, 0, 32}, {262, 0, 7}, {250, 1, 20}, {250, 180, 20}, {300, 0, 1}};
    alignas(4) static uint8_t history[n_pixels], whole[n_pixels], banded[n_pixels], want_history[n_pixels];
    uint32_t seed = 11;
    for (const Case &c : cases) {
        for (int32_t k = 0; k < n_pixels; k++) {
            history[k] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
            whole[k] = banded[k] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        }
        std::memcpy(old_kokko, history, sizeof history);
        filter_kokko(whole, 0, c.zoom, c.angle, 0);
        std::memcpy(want_history, old_kokko, sizeof history);

        std::memcpy(old_kokko, history, sizeof history);
        filter_kokko_start(banded, c.zoom, c.angle, 0);
        int32_t wrong = 0;
        for (int32_t y0 = 0; y0 < 200; y0 += c.band) {
            const int32_t y1 = std::min(y0 + c.band, 200);
            filter_kokko_settle(y1);
            for (int32_t k = y0 * 320; k < y1 * 320; k++) {
                wrong += banded[k] != whole[k];
                banded[k] = static_cast<uint8_t>(~banded[k]);
            }
        }
        filter_kokko_settle(200);
        EXPECT_EQ(wrong, 0) << "zoom " << c.zoom << " angle " << c.angle;
        EXPECT_EQ(std::memcmp(old_kokko, want_history, sizeof history), 0) << "zoom " << c.zoom << " angle " << c.angle;
    }
}

TEST(FilterResample, SamplesOutsideTheSourceKeepTheHistory) {
    init_filter();
    // Zoom 300 reaches column -28 in row 0 and column 324 and beyond in row
    // 199, both outside the 64000 bytes.
    static uint8_t src[n_pixels], dst[n_pixels];
    std::memset(src, 9, sizeof src);
    std::memset(dst, 77, sizeof dst);
    rotate_kokko(dst, src, 320, 200, 300, 300, 0);
    struct Case {
        int32_t x, y, want;
    };
    const Case cases[] = {
        {0, 18, 77},                    // row 0, column -28
        {100, 18, 9},   {0, 50, 9},     // column -28 of row 37 reads the end of row 36
        {319, 188, 77},                 // row 199, column 346
        {300, 188, 77},                 // row 199, column 324
        {290, 188, 9},  {160, 10, 77},  // row coordinate below zero
    };
    for (const Case &c : cases) EXPECT_EQ(dst[c.y * 320 + c.x], c.want) << c.x << "," << c.y;
}

// Without a turn every output pixel (x, y) samples source row
// (r0 + y zoom) >> 8 and column (c0 + x zoom) >> 8: the same at every width,
// whether the rows start on a word or not and however many pixels are left
// over after the groups of four and eight.
TEST(FilterResample, EveryWidthAndAlignmentSamplesTheSameMap) {
    init_filter();
    static uint8_t src[n_pixels], dst[n_pixels + 1];
    for (int32_t k = 0; k < n_pixels; k++) src[k] = static_cast<uint8_t>(k * 7 + k / 320);
    for (int32_t zoom : {250, 128}) {
        const int32_t r0 = 30720 - 120 * zoom, c0 = 40960 - 160 * zoom;
        for (int32_t width : {1, 3, 4, 7, 8, 12, 13, 100}) {
            for (int32_t skew : {0, 1}) {
                uint8_t *out = dst + skew;
                std::memset(dst, 5, sizeof dst);
                rotate_kokko(out, src, width, 40, zoom, zoom, 0);
                for (int32_t y = 0; y < 40; y++)
                    for (int32_t x = 0; x < width; x++) {
                        const int32_t r = r0 + y * zoom, c = c0 + x * zoom;
                        const int32_t at = 320 * (r >> 8) + (c >> 8);
                        const bool in = r >= 1 && r <= 51199 && at >= 0 && at < n_pixels;
                        ASSERT_EQ(out[y * width + x], in ? src[at] : 5)
                            << "zoom " << zoom << " width " << width << " skew " << skew << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(FilterResample, HeightZeroDoesNothing) {
    init_filter();
    uint8_t src[320] = {}, dst[320];
    std::memset(dst, 5, sizeof dst);
    rotate_kokko(dst, src, 320, 0, 250, 250, 0);
    rotate_kokko(dst, src, 320, -4, 250, 250, 0);
    for (uint8_t v : dst) ASSERT_EQ(v, 5);
}

}  // namespace
