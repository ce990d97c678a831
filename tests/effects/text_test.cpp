/*
 * Checks how one strip of a lettering image is stamped into a frame: where it lands, how it is
 * clipped and how its ink joins what is already there. The fixture tests feed text_put_image an
 * invented image without zero pixels, so a missing or misplaced pixel shows; the lettering tests
 * hold text_put to the embedded image. The drawing takes its row jitter from the next random
 * number, so a test that depends on it must seed right before the call.
 */
#include "effects/frame_size.h"
#include "effects/text.h"
#include "assets/assets.h"
#include "util/random.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int32_t frame_pixels = frame_bytes;

// A seed after which the next random number has the wanted lowest bit.
unsigned seed_for(int parity) {
    // The search uses up the number it tests, so callers must seed again with the result before
    // drawing.
    for (unsigned s = 1;; s++) {
        random_seed(s);
        if ((random_next() & 1) == parity) return s;
    }
}

// Runs from 1 to 255, as 0 stands for an untouched pixel: row 8, column 7 gives 1 + 255 % 255 = 1.
uint8_t ink_at(int32_t row, int32_t col) { return static_cast<uint8_t>(1 + (row * 31 + col) % 255); }

// The frame sits between two guard frames that must never change.
struct Guarded {
    std::vector<uint8_t> mem = std::vector<uint8_t>(3 * frame_pixels, 0);
    uint8_t *frame() { return mem.data() + frame_pixels; }
    // One pass covers the frame before and the frame after, and catches any stray non-zero byte
    // there.
    bool guards_clean() const {
        for (int32_t i = 0; i < frame_pixels; i++)
            if (mem[i] || mem[2 * frame_pixels + i]) return false;
        return true;
    }
};

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t r = 0; r < texts_height; r++)
            for (int32_t c = 0; c < texts_width; c++) image[r * texts_width + c] = ink_at(r, c);
    }
    std::vector<uint8_t> image = std::vector<uint8_t>(texts_width * texts_height);
};

// Every frame pixel holds the image pixel that lands on it, or stays 0.
TEST_F(Text, PlacesTheStripWithJitterDriftAndClipping) {
    // The landing is y plus the random number's lowest bit, and x plus 1 during ticks 32 to 63: x
    // 2, y 60 at tick 32 with an odd number gives row 61, column 3.
    struct Case {
        const char *what;
        int32_t strip, x, y, tick, parity;
        int32_t row0, col0;  // where image column 0 of the strip's top row lands
    } cases[] = {
        {"strip 0, even random", 0, 0, 0, 0, 0, 0, 0},
        {"strip 0, odd random", 0, 0, 0, 0, 1, 1, 0},
        {"drift at 32", 0, 0, 0, 32, 0, 0, 1},
        {"still drifting at 63", 0, 0, 0, 63, 1, 1, 1},
        {"back at 64", 0, 0, 0, 64, 0, 0, 0},
        {"last strip", 10, 40, 100, 0, 0, 100, 40},
        {"strip 5 at 180 reaches 319", 5, 180, 50, 32, 0, 50, 181},
        {"frame rows two off a word", 7, 2, 30, 0, 0, 30, 2},
        {"frame rows three off a word", 8, 2, 60, 32, 1, 61, 3},
        {"clipped left", 3, -5, 10, 0, 0, 10, -5},
        {"clipped right", 1, 300, 10, 0, 1, 11, 300},
        {"clipped bottom", 9, 20, 190, 0, 1, 191, 20},
        {"clipped top", 2, 20, -10, 0, 0, -10, 20},
        {"entirely off", 4, 400, 300, 0, 0, 300, 400},
    };
    for (auto &c : cases) {
        Guarded g;
        random_seed(seed_for(c.parity));
        text_put_image(g.frame(), image.data(), text_strip_rows, c.x, c.y, c.strip, c.tick);
        int32_t top = text_strip_rows[c.strip], height = text_strip_rows[c.strip + 1] - top;
        for (int32_t R = 0; R < 200; R++)
            for (int32_t C = 0; C < 320; C++) {
                int32_t r = R - c.row0, col = C - c.col0;
                bool inside = r >= 0 && r < height && col >= 0 && col < texts_width;
                ASSERT_EQ(g.frame()[R * 320 + C], inside ? ink_at(top + r, col) : 0)
                    << c.what << " at row " << R << " column " << C;
            }
        EXPECT_TRUE(g.guards_clean()) << c.what;
    }
}

TEST_F(Text, InkIsOredIntoTheFrame) {
    // 255 over 3 must stay 255, where a sum that wraps would give 2; zero ink leaves 77 alone.
    struct {
        uint8_t ink, below, expect;
    } cases[] = {
        {15, 240, 255}, {0, 77, 77}, {255, 3, 255}, {0x0f, 0x30, 0x3f}, {0x81, 0x18, 0x99},
    };
    for (auto &c : cases) {
        std::fill(image.begin(), image.end(), 0);
        image[10] = c.ink;  // strip 0, row 0, column 10
        std::vector<uint8_t> frame(frame_pixels, c.below);
        random_seed(seed_for(0));
        text_put_image(frame.data(), image.data(), text_strip_rows, 0, 0, 0, 0);
        for (int32_t i = 0; i < frame_pixels; i++)
            ASSERT_EQ(frame[i], i == 10 ? c.expect : c.below) << int(c.ink) << " over " << int(c.below);
    }
}

TEST_F(Text, StripNumbersOutsideTheTableDrawNothing) {
    for (int32_t strip : {-1, 11, 255}) {
        Guarded g;
        text_put_image(g.frame(), image.data(), text_strip_rows, 0, 0, strip, 0);
        for (int32_t i = 0; i < frame_pixels; i++) ASSERT_EQ(g.frame()[i], 0) << "strip " << strip;
    }
}

// The embedded lettering: the same drawing over the real image and rows.
TEST(TextLettering, StampsTheEmbeddedImage) {
    for (int32_t strip = 0; strip < text_strip_count; strip++) {
        std::vector<uint8_t> a(frame_pixels, 0x40), b(frame_pixels, 0x40);
        // Odd and even strips get different jitter. The seed is replayed before each call, or the
        // two pictures could lie a row apart.
        unsigned seed = seed_for(strip & 1);
        random_seed(seed);
        text_put(a.data(), 100, 50, strip, 40);
        random_seed(seed);
        text_put_image(b.data(), texts + tga_header_bytes, text_strip_rows, 100, 50, strip, 40);
        ASSERT_EQ(a, b) << "strip " << strip;
    }
}

TEST(TextLettering, Strip5At180EndsOnTheLastColumn) {
    const uint8_t *px = texts + tga_header_bytes;
    int32_t last = -1;
    for (int32_t r = text_strip_rows[5]; r < text_strip_rows[6]; r++)
        for (int32_t c = 0; c < texts_width; c++)
            if (px[r * texts_width + c] && c > last) last = c;
    // Without ink both searches end at -1, and the check below would compare -1 with 181 - 1 =
    // 180.
    if (last < 0) GTEST_SKIP() << "the lettering has no ink in strip 5 yet";
    std::vector<uint8_t> frame(frame_pixels, 0);
    random_seed(seed_for(0));
    text_put(frame.data(), 180, 50, 5, 32);
    int32_t right = -1;
    for (int32_t i = 0; i < frame_pixels; i++)
        if (frame[i]) right = std::max(right, i % 320);
    // 181 is x 180 plus the drift at tick 32; equality shows that the rightmost ink was not cut
    // off.
    EXPECT_EQ(right, 181 + last);
    EXPECT_LE(right, 319);
}

}  // namespace
