// Moving-average blur: window edges, the weight table's special rows and the
// two directions.
#include "effects/maf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class Maf : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_maf(); }
};

// Sum of l / r over the rows of the window that lie in the column, or 0 for
// r = 0: the blur's definition, written the slow way.
std::vector<int32_t> clipped_window(const std::vector<uint8_t> &s, int32_t r) {
    const int32_t n = static_cast<int32_t>(s.size()), a = r / 2, b = r - a;
    std::vector<int32_t> out(n, 0);
    if (r == 0) return out;
    for (int32_t k = 0; k < n; k++)
        for (int32_t j = k - b + 1; j <= k + a; j++)
            if (j >= 0 && j < n) out[k] += s[j] / r;
    return out;
}

TEST_F(Maf, Table) {
    EXPECT_EQ(maf_table[0][0], 255);
    EXPECT_EQ(maf_table[0][17], 255);
    EXPECT_EQ(maf_table[1][200], 200);
    EXPECT_EQ(maf_table[25][255], 10);
    EXPECT_EQ(maf_table[60][255], 4);
    EXPECT_EQ(maf_table[639][255], 0);
}

// A region in the middle of a larger image: only the destination region is
// written, and source and destination corners may differ.
TEST_F(Maf, ShortWindowsOnARegion) {
    constexpr int32_t stride = 16, rows = 12;
    constexpr int32_t sx = 2, sy = 3, dx = 5, dy = 1, w = 9, h = 8;
    std::vector<uint8_t> src(stride * rows);
    for (size_t k = 0; k < src.size(); k++) src[k] = static_cast<uint8_t>(37 * k + 11);
    auto s = [&](int32_t x, int32_t y) { return src[(sy + y) * stride + sx + x]; };

    struct Case {
        int32_t r;
    };
    for (const Case c : {Case{1}, Case{0}, Case{2}}) {
        std::vector<uint8_t> dst(stride * rows, 77);
        vert_maf(src.data(), dst.data(), sx, sy, dx, dy, w, h, stride, 200, c.r);
        for (int32_t y = 0; y < rows; y++) {
            for (int32_t x = 0; x < stride; x++) {
                const int32_t got = dst[y * stride + x];
                const int32_t rx = x - dx, ry = y - dy;
                if (rx < 0 || rx >= w || ry < 0 || ry >= h) {
                    ASSERT_EQ(got, 77) << "outside the region at " << x << "," << y;
                    continue;
                }
                int32_t want = 0;
                if (c.r == 1)
                    want = s(rx, ry);
                else if (c.r == 2)
                    want = s(rx, ry) / 2 + (ry + 1 < h ? s(rx, ry + 1) / 2 : 0);
                ASSERT_EQ(got, want) << "r " << c.r << " at " << rx << "," << ry;
            }
        }
    }
}

TEST_F(Maf, UniformWhiteFrame) {
    struct Case {
        int32_t r, first, interior, last;
    };
    const Case cases[] = {
        {10, 150, 250, 125},  // rows 0..5 and 195..199 in the edge windows
        {25, 130, 250, 130},  // 13 terms of 10 at either edge
        {60, 124, 240, 120},  // 31 and 30 terms of 4
    };
    static uint8_t src[320 * 200], dst[320 * 200];
    std::memset(src, 255, sizeof src);
    for (const Case &c : cases) {
        vert_maf(src, dst, 0, 0, 0, 0, 320, 200, 320, 200, c.r);
        for (int32_t x : {0, 159, 319}) {
            EXPECT_EQ(dst[x], c.first) << "r " << c.r;
            EXPECT_EQ(dst[100 * 320 + x], c.interior) << "r " << c.r;
            EXPECT_EQ(dst[199 * 320 + x], c.last) << "r " << c.r;
        }
        for (int32_t y = c.r; y < 200 - c.r; y++)
            ASSERT_EQ(dst[y * 320 + 7], c.interior) << "r " << c.r << " row " << y;
    }
}

// Windows as long as the column and longer: every output sums the clipped
// window, and nothing outside the column is read.
TEST_F(Maf, LongWindowsMatchTheClippedSum) {
    const std::vector<uint8_t> column = {255, 3, 128, 90, 250, 17, 64, 200};
    for (int32_t r : {3, 7, 8, 9, 20, 639}) {
        std::vector<uint8_t> src(column), dst(column.size(), 1);
        vert_maf(src.data(), dst.data(), 0, 0, 0, 0, 1, 8, 1, 0, r);
        const std::vector<int32_t> want = clipped_window(column, r);
        for (size_t k = 0; k < column.size(); k++) EXPECT_EQ(dst[k], want[k]) << "r " << r << " row " << k;
    }
}

// A busy picture through regions of every shape the filter may take: the
// whole frame, narrow and unaligned regions, windows from 1 to the column's
// height. Every output pixel must be the clipped window sum of its column.
TEST_F(Maf, VerticalMatchesTheClippedSumOnABusyPicture) {
    constexpr int32_t stride = 320, rows = 200;
    alignas(4) static uint8_t src[stride * rows], dst[stride * rows];
    uint32_t seed = 12345;
    for (uint8_t &p : src) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<uint8_t>(seed >> 23);
    }
    struct Case {
        int32_t x, y, w, h, r;
    };
    const Case cases[] = {
        {0, 0, 320, 200, 1},  {0, 0, 320, 200, 10},  {0, 0, 320, 200, 25}, {0, 0, 320, 200, 60},
        {0, 0, 320, 200, 61}, {0, 0, 320, 200, 200}, {4, 3, 36, 50, 7},    {8, 0, 4, 200, 33},
        {1, 5, 30, 40, 6},    {2, 2, 37, 9, 4},      {12, 1, 44, 1, 1},
    };
    for (const Case &c : cases) {
        std::memset(dst, 9, sizeof dst);
        vert_maf(src, dst, c.x, c.y, c.x, c.y, c.w, c.h, stride, 200, c.r);
        for (int32_t x = 0; x < c.w; x++) {
            std::vector<uint8_t> column(c.h);
            for (int32_t y = 0; y < c.h; y++) column[y] = src[(c.y + y) * stride + c.x + x];
            const std::vector<int32_t> want = clipped_window(column, c.r);
            for (int32_t y = 0; y < c.h; y++)
                ASSERT_EQ(dst[(c.y + y) * stride + c.x + x], want[y])
                    << "region " << c.x << "," << c.y << " " << c.w << "x" << c.h << " r " << c.r << " at " << x << ","
                    << y;
        }
        if (c.y + c.h < rows) {
            EXPECT_EQ(dst[(c.y + c.h) * stride + c.x], 9) << "below the region";
        }
        if (c.x > 0) {
            EXPECT_EQ(dst[c.y * stride + c.x - 1], 9) << "left of the region";
        }
    }
}

// The frame loop's forms: the same blur, left in the destination and over
// the source region, or over the source alone, the rest of both images
// untouched; also where the region cannot be walked a word at a time, and
// with a window length that writes nothing.
TEST_F(Maf, BlurWrittenBackMatchesTheBlur) {
    constexpr int32_t stride = 320, rows = 200;
    static uint8_t src[stride * rows], want[stride * rows], dst[stride * rows];
    struct Case {
        int32_t x, y, w, h, r;
    };
    const Case cases[] = {{0, 0, 320, 200, 25}, {4, 8, 64, 100, 60}, {3, 1, 33, 20, 5}, {0, 0, 320, 200, 640}};
    for (const Case &c : cases) {
        for (int32_t k = 0; k < stride * rows; k++) src[k] = static_cast<uint8_t>(k * 13 + k / 320 * 7);
        std::memset(want, 3, sizeof want);
        vert_maf(src, want, c.x, c.y, c.x, c.y, c.w, c.h, stride, 0, c.r);
        std::memset(dst, 3, sizeof dst);
        std::vector<uint8_t> before(src, src + stride * rows);
        vert_maf_back(src, dst, c.x, c.y, c.w, c.h, stride, c.r);
        for (int32_t k = 0; k < stride * rows; k++) {
            const int32_t x = k % stride, y = k / stride;
            const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && c.r <= 639;
            ASSERT_EQ(dst[k], want[k]) << "r " << c.r << " at " << x << "," << y;
            ASSERT_EQ(src[k], inside ? want[k] : before[k]) << "r " << c.r << " source at " << x << "," << y;
        }
        // The blur over the source alone: the same picture there, and the
        // scratch image untouched outside the region.
        std::memcpy(src, before.data(), before.size());
        std::memset(dst, 3, sizeof dst);
        vert_maf_over(src, dst, c.x, c.y, c.w, c.h, stride, c.r);
        for (int32_t k = 0; k < stride * rows; k++) {
            const int32_t x = k % stride, y = k / stride;
            const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
            ASSERT_EQ(src[k], inside && c.r <= 639 ? want[k] : before[k])
                << "r " << c.r << " over the source at " << x << "," << y;
            if (!inside) {
                ASSERT_EQ(dst[k], 3) << "r " << c.r << " scratch at " << x << "," << y;
            }
        }
    }
}

TEST_F(Maf, HorizontalMatchesVerticalOnTransposedPicture) {
    constexpr int32_t w = 40, h = 30;
    std::vector<uint8_t> pic(w * h), tpic(w * h);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            tpic[x * h + y] = pic[y * w + x] = static_cast<uint8_t>((x * 29 + y * y * 7) & 255);
    for (int32_t r : {0, 1, 2, 5, 12, 30}) {
        std::vector<uint8_t> out(w * h), tout(w * h);
        horiz_maf(pic.data(), out.data(), 0, 0, 0, 0, w, h, w, 0, r);
        vert_maf(tpic.data(), tout.data(), 0, 0, 0, 0, h, w, h, 0, r);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                ASSERT_EQ(out[y * w + x], tout[x * h + y]) << "r " << r << " at " << x << "," << y;
    }
}

TEST_F(Maf, SpareArgumentAndBadWindowLengths) {
    std::vector<uint8_t> src(64), a(64, 9), b(64, 9);
    for (size_t k = 0; k < src.size(); k++) src[k] = static_cast<uint8_t>(k * 31);
    vert_maf(src.data(), a.data(), 0, 0, 0, 0, 8, 8, 8, 200, 4);
    vert_maf(src.data(), b.data(), 0, 0, 0, 0, 8, 8, 8, -123456, 4);
    EXPECT_EQ(a, b);

    for (int32_t r : {-1, 640, 100000}) {
        std::vector<uint8_t> dst(64, 9);
        vert_maf(src.data(), dst.data(), 0, 0, 0, 0, 8, 8, 8, 0, r);
        horiz_maf(src.data(), dst.data(), 0, 0, 0, 0, 8, 8, 8, 0, r);
        EXPECT_EQ(dst, std::vector<uint8_t>(64, 9)) << "r " << r;
    }
}

}  // namespace
