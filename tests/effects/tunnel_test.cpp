#include "effects/tunnel.h"
#include "assets/assets.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

constexpr int32_t frame_pixels = frame_bytes;
constexpr int32_t centre = 100 * 320 + 160;

class Tunnel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_tunneli(); }
    void SetUp() override {
        // Scrambled texels, so a picture read from the wrong index differs.
        for (uint32_t n = 0; n < 65536; n++) texels[n] = static_cast<uint8_t>((n * 2654435761u) >> 24);
    }
    std::vector<uint8_t> draw(const std::vector<uint8_t> &tex, int32_t tick, int32_t threshold) {
        std::vector<uint8_t> out(frame_pixels, 0xaa);
        tunnel_draw(out.data(), tex.data(), tick, threshold);
        return out;
    }
    std::vector<uint8_t> texels = std::vector<uint8_t>(65536);
};

TEST_F(Tunnel, LensTableEntries) {
    EXPECT_EQ(cos_table[0], 0.1f);
    EXPECT_EQ(sin_table[0], 0.0f);
    EXPECT_EQ(muunnos[0], 14 + 256 * 9);  // d = 1.1
    EXPECT_EQ(muunnos[0], 2318);
    EXPECT_EQ(muunnos[centre], 25760);  // the lens centre maps to itself
    auto [lo, hi] = std::minmax_element(muunnos, muunnos + frame_pixels);
    EXPECT_EQ(*lo, 1073);
    EXPECT_EQ(*hi, 53564);
}

TEST_F(Tunnel, TickZeroShowsTexel51360AtTheCentre) {
    auto out = draw(texels, 0, 0);
    EXPECT_EQ(out[centre], texels[51360]);
    // The embedded texture, whatever it holds, is read past its header.
    std::vector<uint8_t> frame(frame_pixels);
    tunneli(frame.data(), 0, 0);
    EXPECT_EQ(frame[centre], texture[tga_header_bytes + 51360]);
}

// The picture at tick b is the picture at tick a of a texture moved by
// `step` texels: +2 a tick, one row (256) for each step of the sine swing,
// and a row back when the horizontal scroll wraps from 254 to 0.
TEST_F(Tunnel, TicksMoveTheTextureUnderTheLens) {
    struct {
        int32_t a, b, step;
    } cases[] = {
        {126, 127, 2},    {127, 128, -254},   {1, 2, 2 + 256},
        {-1, 0, 2 + 256}, {-128, -127, -254},  // below zero the scroll runs 0, -254, ..., -2
    };
    for (auto &c : cases) {
        std::vector<uint8_t> moved(65536);
        for (int32_t n = 0; n < 65536; n++) moved[n] = texels[(n + c.step) & 0xffff];
        EXPECT_EQ(draw(texels, c.b, 0), draw(moved, c.a, 0)) << c.a << " -> " << c.b;
    }
}

TEST_F(Tunnel, ThresholdGivesTwoLevels) {
    auto plain = draw(texels, 300, 0);
    struct {
        int32_t threshold;
    } cases[] = {{1}, {10}, {100}, {254}, {255}, {1000}, {-1}, {-500}};
    for (auto &c : cases) {
        auto out = draw(texels, 300, c.threshold);
        for (int32_t k = 0; k < frame_pixels; k++)
            ASSERT_EQ(out[k], c.threshold < plain[k] ? 150 : 0) << "threshold " << c.threshold << " pixel " << k;
    }
    // The extremes: nothing passes 255, everything passes a negative one.
    auto black = draw(texels, 300, 255), grey = draw(texels, 300, -1);
    EXPECT_TRUE(std::all_of(black.begin(), black.end(), [](uint8_t p) { return p == 0; }));
    EXPECT_TRUE(std::all_of(grey.begin(), grey.end(), [](uint8_t p) { return p == 150; }));
}

TEST_F(Tunnel, StatelessAcrossCalls) {
    auto first = draw(texels, 500, 0);
    draw(texels, 77, 20);
    draw(texels, -3000, 0);
    EXPECT_EQ(draw(texels, 500, 0), first);
    EXPECT_EQ(draw(texels, 500, 40), draw(texels, 500, 40));
}

}  // namespace
