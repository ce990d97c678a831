// Block brightening, film dust and the film strip.
#include "effects/frame_size.h"
#include "effects/postfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t n_pixels = frame_bytes;

std::vector<uint8_t> picture() {
    std::vector<uint8_t> p(n_pixels);
    for (int32_t k = 0; k < n_pixels; k++) p[k] = static_cast<uint8_t>((k % 320) * 3 / 4 + (k / 320) / 8);
    return p;
}

uint8_t at(const std::vector<uint8_t> &f, int32_t x, int32_t y) { return f[y * 320 + x]; }

TEST(Blox, GainAndBiasOnly) {
    struct Case {
        int32_t gain, bias;
        uint8_t level, want;
    };
    const Case cases[] = {
        {0, 0, 123, 123},                     // nothing changes
        {0, 255, 1, 255},                     // every pixel saturates
        {0, 255, 0, 255},  {0, -10, 5, 251},  // below zero keeps the low 8 bits
        {0, -300, 5, 217}, {1000000, 0, 1, 255},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f(n_pixels, c.level);
        blox(f.data(), 20, c.gain, c.bias);
        EXPECT_EQ(f, std::vector<uint8_t>(n_pixels, c.want)) << c.gain << " " << c.bias;
    }
    std::vector<uint8_t> f = picture();
    blox(f.data(), 32, 0, 0);
    EXPECT_EQ(f, picture());
}

// Every level raised by every raise a block can take, with no gain: capped
// at 255 from above, wrapping below 0, in every byte of a word and in the
// columns before and after the whole words of a frame that does not start on
// a word.
TEST(Blox, EveryLevelByEveryRaise) {
    std::vector<uint8_t> pic(n_pixels + 3);
    for (size_t k = 0; k < pic.size(); k++) pic[k] = static_cast<uint8_t>(k * 167 + k / 320 * 13);
    for (size_t shift : {0, 3}) {
        for (int32_t raise = -256; raise <= 256; raise++) {
            std::vector<uint8_t> got(pic);
            blox(got.data() + shift, 20, 0, raise);
            for (int32_t k = 0; k < n_pixels; k++) {
                const int32_t v = pic[shift + k] + raise;
                ASSERT_EQ(got[shift + k], v < 256 ? static_cast<uint8_t>(v & 255) : 255)
                    << "raise " << raise << " shift " << shift << " at " << k;
            }
        }
    }
}

// A frame of 100 raised by its own mean: every pixel becomes 200, also for
// sizes that do not divide 320 or 200, whose edge blocks are cut at the frame
// (a block reaching past column 319 would raise the next row's start again).
TEST(Blox, MeanOfUniformFrame) {
    for (int32_t size : {20, 32, 30, 7, 1, 320, 500}) {
        std::vector<uint8_t> f(n_pixels, 100);
        blox(f.data(), size, 255, 0);
        EXPECT_EQ(f, std::vector<uint8_t>(n_pixels, 200)) << "size " << size;
    }
}

// Size 32: the last block row covers rows 192..199 and samples rows 192, 195
// and 198 (33 samples with columns 0, 3, ..., 30).
TEST(Blox, LastBlockRowSamples) {
    for (int32_t y = 192; y < 200; y++) {
        std::vector<uint8_t> f(n_pixels, 0);
        f[y * 320] = 255;
        blox(f.data(), 32, 255, 0);
        const bool sampled = y == 192 || y == 195 || y == 198;
        const uint8_t raise = sampled ? 255 / 33 : 0;
        EXPECT_EQ(at(f, 10, 196), raise) << "marked row " << y;
        EXPECT_EQ(at(f, 31, 199), raise) << "marked row " << y;
        EXPECT_EQ(at(f, 0, 191), 0) << "marked row " << y;
        EXPECT_EQ(at(f, 32, 192), 0) << "marked row " << y;
    }
}

// The blocks of a busy picture, each raised by its own sampled mean, against
// the rule worked out pixel by pixel in 64 bits: raises that cap some pixels
// of a block and not others, negative ones that wrap, gains too large for
// 32-bit sums, and a frame that does not start on a word.
TEST(Blox, BusyPictureFollowsTheRule) {
    struct Case {
        int32_t size, gain, bias;
        size_t shift;
    };
    const Case cases[] = {
        {20, 37, 5, 0}, {32, 244, 0, 0},    {20, -90, 3, 0}, {20, 60, -200, 0},
        {7, 255, 1, 0}, {20, 400000, 0, 0}, {32, 120, 0, 1}, {20, 30, 2, 3},
    };
    std::vector<uint8_t> pic(n_pixels + 4);
    uint32_t seed = 5;
    for (uint8_t &p : pic) p = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    for (const Case &c : cases) {
        std::vector<uint8_t> got(pic);
        blox(got.data() + c.shift, c.size, c.gain, c.bias);
        const uint8_t *f = pic.data() + c.shift;
        for (int32_t y0 = 0; y0 < 200; y0 += c.size) {
            for (int32_t x0 = 0; x0 < 320; x0 += c.size) {
                int64_t sum = 0, count = 0;
                for (int32_t y = y0; y < std::min(y0 + c.size, 200); y += 3)
                    for (int32_t x = x0; x < std::min(x0 + c.size, 320); x += 3, count++) sum += f[y * 320 + x];
                const int64_t raise = sum * c.gain / 255 / count + c.bias;
                for (int32_t y = y0; y < std::min(y0 + c.size, 200); y++) {
                    for (int32_t x = x0; x < std::min(x0 + c.size, 320); x++) {
                        const int64_t v = f[y * 320 + x] + raise;
                        const uint8_t want = v < 256 ? static_cast<uint8_t>(v & 255) : 255;
                        ASSERT_EQ(got[c.shift + y * 320 + x], want)
                            << "size " << c.size << " gain " << c.gain << " bias " << c.bias << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(Blox, SizeBelowOneDoesNothing) {
    std::vector<uint8_t> f = picture();
    blox(f.data(), 0, 255, 10);
    blox(f.data(), -5, 255, 10);
    EXPECT_EQ(f, picture());
}

std::vector<int32_t> changed(const std::vector<uint8_t> &before, const std::vector<uint8_t> &after) {
    std::vector<int32_t> out;
    for (int32_t k = 0; k < n_pixels; k++)
        if (before[k] != after[k]) out.push_back(k);
    return out;
}

TEST(Noise, TickZeroSpecksAndDust) {
    std::vector<uint8_t> f(n_pixels, 200);
    noise(f.data(), 0);
    const int32_t specks[10][2] = {{0, 0},     {20, 30},  {42, 62},  {66, 96},  {92, 132},
                                   {120, 170}, {150, 10}, {182, 52}, {216, 96}, {252, 142}};
    for (const auto &s : specks) EXPECT_EQ(at(f, s[0], s[1]), 100) << s[0] << "," << s[1];
    // dust_pattern_b at offset 1000: row 3, column 40.
    const int32_t dust[9][2] = {{41, 3}, {41, 4}, {42, 4}, {40, 5}, {41, 5}, {42, 5}, {43, 5}, {41, 6}, {42, 6}};
    for (const auto &d : dust) EXPECT_EQ(at(f, d[0], d[1]), 0) << d[0] << "," << d[1];
    EXPECT_EQ(changed(std::vector<uint8_t>(n_pixels, 200), f).size(), 19u);  // no scratch
}

TEST(Noise, Scratch) {
    struct Case {
        int32_t t, column;
    };  // column -1: no scratch
    const Case cases[] = {
        {0, -1},   {49, -1},  {75, -1},  // 75 is a multiple of 15
        {51, 178}, {52, 164},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f(n_pixels, 200);
        noise(f.data(), c.t);
        int32_t full = -1;
        for (int32_t x = 0; x < 320; x++) {
            int32_t halved = 0;
            for (int32_t y = 0; y < 200; y++) halved += at(f, x, y) <= 100;
            if (halved >= 190) full = x;
        }
        EXPECT_EQ(full, c.column) << "t " << c.t;
    }
}

TEST(Noise, SpeckOnScratchIsHalvedTwice) {
    std::vector<uint8_t> f(n_pixels, 200);
    noise(f.data(), 52);  // scratch at column 164, a speck at (164, 58)
    EXPECT_EQ(at(f, 164, 58), 50);
    EXPECT_EQ(at(f, 164, 57), 100);
}

TEST(Noise, DustPatchContinuesOnNextRow) {
    std::vector<uint8_t> f(n_pixels, 200);
    noise(f.data(), 145);  // origin 23678 (row 73, column 318), dust_pattern_a
    for (int32_t k : {23678 + 320 + 2, 23678 + 640 + 1, 23678 + 640 + 2, 23678 + 960}) EXPECT_EQ(f[k], 0) << k;
    EXPECT_EQ(at(f, 0, 75), 0);    // cell (1, 2) wrapped to the next row
    EXPECT_EQ(at(f, 319, 75), 0);  // cell (2, 1)
}

// Ticks beyond the show's length stay inside the frame; negative ticks draw
// nothing.
TEST(Noise, TickRange) {
    std::vector<uint8_t> f = picture();
    noise(f.data(), -1);
    noise(f.data(), -99999);
    EXPECT_EQ(f, picture());
    for (int32_t t : {12852, 12853, 1000000, 2147483647}) {
        noise(f.data(), t);
        EXPECT_NE(f, picture()) << t;
        f = picture();
    }
}

// The marks of a tick put down in bands of rows, in any order, are those of
// one call: the scratch, a speck on it and a dust patch running on into the
// next row each fall across bands.
TEST(Noise, BandsInAnyOrderMarkAsOneCall) {
    for (int32_t t : {0, 52, 145, 1000, 1051}) {
        std::vector<uint8_t> whole = picture(), banded = picture();
        noise(whole.data(), t);
        const noise_spots spots = noise_place(t);
        for (int32_t y0 = 196; y0 >= 0; y0 -= 7) noise_rows(banded.data(), spots, y0, y0 + 7);
        EXPECT_EQ(banded, whole) << "t " << t;
    }
}

TEST(Filmi, PositionZero) {
    const std::vector<uint8_t> src(n_pixels, 128);
    std::vector<uint8_t> dst(n_pixels, 77);
    filmi(dst.data(), src.data(), 0.0f);
    for (int32_t y = 0; y < 200; y++) {
        const bool shown = y >= 9 && y <= 191;
        EXPECT_EQ(at(dst, 34, y), shown ? 128 : 0) << y;
        EXPECT_EQ(at(dst, 285, y), shown ? 128 : 0) << y;
        EXPECT_EQ(at(dst, 33, y), 0) << y;
        EXPECT_EQ(at(dst, 286, y), 0) << y;
        EXPECT_EQ(at(dst, 0, y), 0) << y;
        EXPECT_EQ(at(dst, 319, y), 0) << y;
    }
    // Rows 0..19 have no hole; row 20 is a hole's narrow first row, rows
    // 21..38 the full width, row 39 narrow again, rows 40..59 no hole.
    struct Case {
        int32_t y, left, right;
    };
    const Case holes[] = {{0, 0, -1},  {19, 0, -1}, {20, 7, 26}, {21, 6, 27},
                          {38, 6, 27}, {39, 7, 26}, {40, 0, -1}, {60, 7, 26}};
    for (const Case &h : holes) {
        for (int32_t x = 0; x < 34; x++) {
            const uint8_t want = x >= h.left && x <= h.right ? 255 : 0;
            EXPECT_EQ(at(dst, x, h.y), want) << x << "," << h.y;
            EXPECT_EQ(at(dst, x + 286, h.y), want) << x + 286 << "," << h.y;
        }
    }
}

TEST(Filmi, RollAndWholeFrameWritten) {
    std::vector<uint8_t> src(n_pixels);
    for (int32_t k = 0; k < n_pixels; k++) src[k] = static_cast<uint8_t>(k / 320);  // the row number, never 250
    std::vector<uint8_t> zero(n_pixels, 250);
    filmi(zero.data(), src.data(), 0.0f);
    EXPECT_EQ(std::count(zero.begin(), zero.end(), 250), 0);

    // A roll of whole frame heights gives the same picture.
    for (float pos : {1.0f, 2.0f, 40000.0f}) {
        std::vector<uint8_t> dst(n_pixels, 250);
        filmi(dst.data(), src.data(), pos);
        EXPECT_EQ(dst, zero) << pos;
    }
    // A tenth of a frame height: row i shows source row i + 20.
    std::vector<uint8_t> dst(n_pixels, 250);
    filmi(dst.data(), src.data(), 0.1f);
    EXPECT_EQ(at(dst, 100, 0), 20);
    EXPECT_EQ(at(dst, 100, 171), 191);
    EXPECT_EQ(at(dst, 100, 172), 0);
    EXPECT_EQ(at(dst, 100, 189), 9);
    EXPECT_EQ(at(dst, 10, 0), 255);  // c = 20 starts a hole
}

// The strip written in bands of source rows, in any order, is the strip of
// one call, for rolls forward, back and none.
TEST(Filmi, BandsInAnyOrderWriteTheWholeStrip) {
    std::vector<uint8_t> src(n_pixels);
    for (int32_t k = 0; k < n_pixels; k++) src[k] = static_cast<uint8_t>(k / 320 + k % 7);
    for (int32_t roll : {0, 1, 37, 199, -1, -120, -199}) {
        std::vector<uint8_t> whole(n_pixels, 250), banded(n_pixels, 250);
        filmi_rows(whole.data(), src.data(), roll);
        for (int32_t q0 : {180, 20, 0, 100, 40, 60, 80, 120, 140, 160})
            filmi_band(banded.data(), src.data(), roll, q0, q0 + 20);
        EXPECT_EQ(banded, whole) << "roll " << roll;
        // Images that do not start on a word get the same strip.
        for (size_t skew : {1, 2}) {
            std::vector<uint8_t> moved_src(n_pixels + skew), moved(n_pixels + skew, 250);
            std::copy(src.begin(), src.end(), moved_src.begin() + static_cast<ptrdiff_t>(skew));
            filmi_rows(moved.data() + skew, moved_src.data() + skew, roll);
            EXPECT_TRUE(std::equal(whole.begin(), whole.end(), moved.begin() + static_cast<ptrdiff_t>(skew)))
                << "roll " << roll << " skew " << skew;
        }
    }
}

TEST(Filmi, HalfOfTheRowsCarryHoles) {
    const std::vector<uint8_t> src(n_pixels, 0);
    for (float pos : {0.0f, 0.37f, 0.5f, 40123.4f, 1e30f}) {
        std::vector<uint8_t> dst(n_pixels, 250);
        filmi(dst.data(), src.data(), pos);
        int32_t left = 0, right = 0;
        for (int32_t y = 0; y < 200; y++) {
            left += at(dst, 10, y) == 255;
            right += at(dst, 300, y) == 255;
        }
        EXPECT_EQ(left, 100) << pos;
        EXPECT_EQ(right, 100) << pos;
    }
}

}  // namespace
