#include "effects/tunnel.h"
#include "assets/assets.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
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
    EXPECT_EQ(muunnos[0], 14 + 256 * 9);  // d = 1.1: u = -160 / 1.1 + 160, v = -100 / 1.1 + 100
    EXPECT_EQ(muunnos[centre], 25760);    // the lens centre maps to itself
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

// A one-bit picture added as the tunnel draws gives the tunnel's picture
// with the picture's two weighted bits added to each pixel and capped, in
// either mode, at weights whose sums with the tunnel reach the cap or stop
// short of it, and through a destination off a word too. A frame drawn next
// without a picture is the plain one again.
TEST_F(Tunnel, AddedPictureJoinsEveryPixelCapped) {
    std::vector<uint8_t> lo(frame_pixels / 8), hi(frame_pixels / 8);
    uint32_t seed = 7;
    for (auto *bits : {&lo, &hi})
        for (uint8_t &b : *bits) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case {
        int32_t threshold;
        uint8_t floor, ceil;  // the levels of a set bit in lo and in hi
        size_t shift;         // bytes between a word boundary and the destination
    } cases[] = {
        {0, 254, 0, 0}, {0, 127, 127, 0},   {100, 200, 54, 0}, {100, 254, 0, 0},   {100, 0, 0, 0},
        {1, 100, 5, 0}, {255, 127, 127, 0}, {-1, 90, 60, 0},   {100, 127, 127, 1}, {0, 60, 30, 2},
    };
    for (const Case &c : cases) {
        uint32_t levels[256];
        for (uint32_t n = 0; n < 256; n++) {
            uint8_t lanes[4];
            for (int k = 0; k < 4; k++)
                lanes[k] = static_cast<uint8_t>((n >> k & 1 ? c.floor : 0) + (n >> (4 + k) & 1 ? c.ceil : 0));
            std::memcpy(&levels[n], lanes, 4);
        }
        const tunnel_added_t added = {lo.data(), hi.data(), levels};
        alignas(4) static uint8_t out[frame_pixels + 4];
        tunnel_draw(out + c.shift, texels.data(), 300, c.threshold, &added);
        const std::vector<uint8_t> below = draw(texels, 300, c.threshold);
        for (int32_t i = 0; i < frame_pixels; i++) {
            const int32_t bit = i % 8, byte = i / 8;
            const int32_t sum = below[i] + (lo[byte] >> bit & 1 ? c.floor : 0) + (hi[byte] >> bit & 1 ? c.ceil : 0);
            ASSERT_EQ(out[c.shift + i], std::min(sum, 255))
                << "threshold " << c.threshold << " levels " << int(c.floor) << "+" << int(c.ceil) << " shift "
                << c.shift << " pixel " << i;
        }
        tunnel_draw(out, texels.data(), 300, c.threshold);
        EXPECT_TRUE(std::equal(below.begin(), below.end(), out)) << "threshold " << c.threshold << " afterwards";
    }
}

TEST_F(Tunnel, StatelessAcrossCalls) {
    auto first = draw(texels, 500, 0);
    draw(texels, 77, 20);
    draw(texels, -3000, 0);
    EXPECT_EQ(draw(texels, 500, 0), first);
    EXPECT_EQ(draw(texels, 500, 40), draw(texels, 500, 40));
}

}  // namespace
