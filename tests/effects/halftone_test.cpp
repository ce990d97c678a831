// Mosaic table and halftone dots.
#include "effects/halftone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Checks two 320x200 effects against hand-worked pixels and limits. The mosaic tests build a
// lookup table of source offsets with mosaic_init, then let mosaic copy pixels through it; the
// halftone tests set a drawing area with halftone_init, then draw dots over an existing frame from
// a source image's brightness. Both effects keep their setup in globals, so an init call must come
// before the drawing call it is meant to affect, and the fixtures restore the usual setup around
// each test.
constexpr int32_t n_pixels = frame_bytes;

class Mosaic : public ::testing::Test {
protected:
    void SetUp() override { mosaic_init(40); }
    // Tests here rebuild the shared table with other sizes, so it is put back to size 40 for
    // whatever runs next.
    void TearDown() override { mosaic_init(40); }
};

TEST_F(Mosaic, Size40Corners) {
    struct Case {
        int32_t x, y, src_x, src_y;
    };
    // A block's origin moves halfway to the centre (160, 100) and the offset inside the block is
    // added unchanged. For (319, 199) the origin (280, 160) becomes (220, 130), and adding 39 to
    // each gives (259, 169).
    const Case cases[] = {
        {0, 0, 80, 50},       {40, 0, 100, 50},  {0, 40, 80, 70},
        {319, 199, 259, 169}, {39, 39, 119, 89}, {160, 100, 160, 110},
    };
    for (const Case &c : cases) EXPECT_EQ(mosaic_table[c.y * 320 + c.x], c.src_y * 320 + c.src_x) << c.x << "," << c.y;
    EXPECT_EQ(*std::min_element(mosaic_table, mosaic_table + n_pixels), 16080);
    EXPECT_EQ(*std::max_element(mosaic_table, mosaic_table + n_pixels), 54339);

    std::vector<uint8_t> src(n_pixels), dst(n_pixels);
    for (int32_t k = 0; k < n_pixels; k++) src[k] = static_cast<uint8_t>(k % 320 + k / 320);
    mosaic(src.data(), dst.data());
    // Pixel 0 reads source (80, 50), so it holds 130; the last pixel's sum of 428 keeps its low 8
    // bits, 172.
    EXPECT_EQ(dst[0], (80 + 50) & 255);
    EXPECT_EQ(dst[n_pixels - 1], (259 + 169) & 255);
}

TEST_F(Mosaic, EverySizeStaysInsideTheFrame) {
    for (int32_t size = 1; size <= 150; size++) {
        // The -1 fill exposes entries that mosaic_init fails to write, since the minimum would
        // then stay below 0. It also proves that sizes 1 and 150 are both accepted.
        std::fill(mosaic_table, mosaic_table + n_pixels, -1);
        mosaic_init(size);
        const auto [lo, hi] = std::minmax_element(mosaic_table, mosaic_table + n_pixels);
        ASSERT_GE(*lo, 0) << "size " << size;
        ASSERT_LT(*hi, n_pixels) << "size " << size;
    }
    // Odd corners: the pull toward the centre truncates toward zero.
    mosaic_init(1);
    EXPECT_EQ(mosaic_table[2 * 320 + 4], 51 * 320 + 82);
    // For x = 5 the distance to the centre is -155, halved to -77, giving 160 - 77 = 83; rounding
    // down would give 82.
    EXPECT_EQ(mosaic_table[3 * 320 + 5], 52 * 320 + 83);
}

TEST_F(Mosaic, BadSizesLeaveTheTable) {
    std::vector<int32_t> before(mosaic_table, mosaic_table + n_pixels);
    // 151 is the first size above the accepted range; the table must still be the size 40 one from
    // SetUp.
    for (int32_t size : {0, -1, -40, 151, 1000}) {
        mosaic_init(size);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), mosaic_table)) << "size " << size;
    }
}

class Halftone : public ::testing::Test {
protected:
    void SetUp() override { halftone_init(320, 200); }
    void TearDown() override { halftone_init(320, 200); }
};

TEST_F(Halftone, Kernel) {
    // clang-format off
    const int32_t want[49] = {
        -1,  -1,  291, 277, 291, -1,  -1,
        -1,  262, 212, 192, 212, 262, -1,
        291, 212, 142, 106, 142, 212, 291,
        277, 192, 106, 21,  106, 192, 277,
        291, 212, 142, 106, 142, 212, 291,
        -1,  262, 212, 192, 212, 262, -1,
        -1,  -1,  291, 277, 291, -1,  -1,
    };
    // clang-format on
    EXPECT_TRUE(std::equal(want, want + 49, halftone_kernel));
    EXPECT_EQ(halftone_width, 320);
    EXPECT_EQ(halftone_height, 200);
}

TEST_F(Halftone, NothingToDraw) {
    struct Case {
        uint8_t level;
        int32_t gain;
    };
    // Black, zero gain and negative gain draw nothing, and neither do levels too dim to reach the
    // centre cell's 21: level 10 at gain 50 scales to only about 2.
    const Case cases[] = {{0, 255}, {200, 0}, {3, 255}, {10, 50}, {255, -1}};
    std::vector<uint8_t> base(n_pixels);
    // A varied background shows that undrawn pixels are kept, not cleared.
    for (int32_t k = 0; k < n_pixels; k++) base[k] = static_cast<uint8_t>(k * 7);
    for (const Case &c : cases) {
        const std::vector<uint8_t> src(n_pixels, c.level);
        std::vector<uint8_t> dst(base);
        halftone(dst.data(), src.data(), c.gain);
        EXPECT_EQ(dst, base) << "level " << int(c.level) << " gain " << c.gain;
    }
}

TEST_F(Halftone, DotAroundSixTen) {
    const std::vector<uint8_t> src(n_pixels, 128);
    std::vector<uint8_t> dst(n_pixels, 0);
    halftone(dst.data(), src.data(), 255);
    // The inner 5x5 cells of the kernel, centred on column 6, row 10. Kernel values 212, 192 and
    // 142 give 3, 63 and 213, three levels of brightness per kernel step; 106 and 21 saturate at
    // 255, and 262 gives 0.
    const uint8_t want[5][5] = {
        {0, 3, 63, 3, 0},         // row 8
        {3, 213, 255, 213, 3},    // row 9
        {63, 255, 255, 255, 63},  // row 10
        {3, 213, 255, 213, 3},    // row 11
        {0, 3, 63, 3, 0},         // row 12
    };
    for (int32_t r = 0; r < 5; r++)
        for (int32_t k = 0; k < 5; k++) EXPECT_EQ(dst[(8 + r) * 320 + 4 + k], want[r][k]) << 4 + k << "," << 8 + r;
}

// Dots at the frame's edges are cut cell by cell: a full-white source over a
// frame with guard bytes on both sides leaves the guards alone.
TEST_F(Halftone, ClippedAtTheEdges) {
    // This is more than twelve rows of 320 bytes, far beyond the three rows a 7x7 dot can
    // overhang.
    constexpr int32_t guard = 4096;
    std::vector<uint8_t> mem(n_pixels + 2 * guard, 0);
    const std::vector<uint8_t> src(n_pixels, 255);
    halftone(mem.data() + guard, src.data(), 255);
    EXPECT_EQ(std::count(mem.begin(), mem.begin() + guard, 0), guard);
    EXPECT_EQ(std::count(mem.end() - guard, mem.end(), 0), guard);
    uint8_t *f = mem.data() + guard;
    EXPECT_EQ(f[0], 255);
    EXPECT_EQ(f[319], 255);
    EXPECT_EQ(f[198 * 320 + 315], 189);  // outer cell of the last dot row
    EXPECT_EQ(f[199 * 320 + 319], 0);    // beyond every dot

    // An area larger than the frame is cut to it.
    halftone_init(400, 300);
    std::vector<uint8_t> wide(n_pixels + 2 * guard, 0);
    halftone(wide.data() + guard, src.data(), 255);
    // Comparing the whole buffers covers the guards as well as the picture.
    EXPECT_EQ(wide, mem);
}

TEST_F(Halftone, NarrowArea) {
    const std::vector<uint8_t> src(n_pixels, 255);
    // An area with a zero or negative side is accepted and leaves nothing to draw.
    for (auto [w, h] : {std::pair{0, 200}, std::pair{320, 0}, std::pair{-5, -5}}) {
        halftone_init(w, h);
        std::vector<uint8_t> dst(n_pixels, 0);
        halftone(dst.data(), src.data(), 255);
        EXPECT_EQ(std::count(dst.begin(), dst.end(), 0), n_pixels) << w << "x" << h;
    }
    // A 10x10 area: dots only there.
    halftone_init(10, 10);
    std::vector<uint8_t> dst(n_pixels, 0);
    halftone(dst.data(), src.data(), 255);
    for (int32_t y = 0; y < 200; y++)
        for (int32_t x = 0; x < 320; x++)
            if (x >= 10 || y >= 10) {
                ASSERT_EQ(dst[y * 320 + x], 0) << x << "," << y;
            }
    // The first dot must still appear, or an empty frame would pass the loop above.
    EXPECT_EQ(dst[0], 255);
}

// Gain 510 doubles every level, so it draws what gain 255 draws for a source
// twice as bright, saturating from 128 up.
TEST_F(Halftone, GainDoublesLevels) {
    struct Case {
        uint8_t level, doubled;
    };
    const Case cases[] = {{10, 20}, {64, 128}, {127, 254}, {128, 255}, {200, 255}};
    for (const Case &c : cases) {
        std::vector<uint8_t> a(n_pixels, 0), b(n_pixels, 0);
        // The temporary source vector lives until the end of the full expression, so its pointer
        // stays valid throughout the call.
        halftone(a.data(), std::vector<uint8_t>(n_pixels, c.level).data(), 510);
        halftone(b.data(), std::vector<uint8_t>(n_pixels, c.doubled).data(), 255);
        EXPECT_EQ(a, b) << "level " << int(c.level);
    }
}

}  // namespace
