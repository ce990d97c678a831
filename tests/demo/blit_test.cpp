/*
 * Checks how a frame of 8-bit palette indices becomes 16-bit pixels. The level formula is tried on
 * its own, while the two blit tests fill the shared palette_table with known values, so each
 * expected colour follows from its frame byte. Both blit into a target filled with a marker byte,
 * which shows up writes outside the picture.
 */
#include "demo/blit.h"
#include "demo/frame.h"
#include <gtest/gtest.h>
#include <vector>

TEST(Palette, LevelIsScaledOffsetAndClamped) {
    struct Case {
        int32_t g, step, offset, c;
    };
    // The level is g * step - offset held to 0..255: 50 - (-10) gives 60, 10 - 20 gives 0.
    const Case cases[] = {
        {0, 1, 0, 0},   {128, 1, 0, 128}, {255, 1, 0, 255},   {100, 2, 0, 200}, {200, 2, 0, 255},
        {10, 1, 20, 0}, {50, 1, -10, 60}, {255, 1, -10, 255}, {3, -1, 0, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(palette_level(c.g, c.step, c.offset), c.c);
}

TEST(Blit, LetterboxedWithPitchHonoured) {
    for (int g = 0; g < 256; g++) palette_table[g] = (uint16_t)(0x1000 + g);
    std::vector<uint8_t> frame(frame_bytes);
    // The i / 320 term sets rows apart: i * 7 alone moves on by 192 modulo 256 per row, so every
    // fourth row would be the same and a wrong source row could go unnoticed.
    for (int i = 0; i < frame_bytes; i++) frame[i] = (uint8_t)(i * 7 + i / 320);
    // 642: every other row starts off a word boundary.
    for (int32_t pitch : {640, 642, 704, 1280}) {
        // Palette values span 0x1000 to 0x10FF, so an untouched 0xABAB pixel can't pass for a
        // drawn one.
        std::vector<uint8_t> pixels((size_t)pitch * screen_height, 0xAB);
        blit_frame(frame.data(), pixels.data(), pitch);
        for (int y = 0; y < screen_height; y++) {
            const uint8_t *row = pixels.data() + (size_t)y * pitch;
            bool picture = y >= 20 && y < 220;
            for (int x = 0; x < 320; x++) {
                uint16_t px;
                memcpy(&px, row + 2 * x, 2);
                if (picture)
                    ASSERT_EQ(px, 0x1000 + frame[(y - 20) * 320 + x]) << "pitch " << pitch << " y " << y;
                else
                    ASSERT_EQ(px, 0xABAB) << "letterbox row " << y << " written";
            }
            for (int b = 640; b < pitch; b++) ASSERT_EQ(row[b], 0xAB) << "padding written, pitch " << pitch;
        }
    }
}

TEST(Blit, ScaledMakesUniformBlocksAndLeavesTheLetterbox) {
    for (int g = 0; g < 256; g++) palette_table[g] = (uint16_t)(0x1000 + g);
    std::vector<uint8_t> frame(frame_bytes);
    for (int i = 0; i < frame_bytes; i++) frame[i] = (uint8_t)(i * 7 + i / 320);
    struct Case {
        int32_t scale, pitch;
    };
    // Tight rows and rows with padding; 1x is the plain blit's picture.
    const Case cases[] = {{1, 640}, {1, 704}, {2, 1280}, {2, 1344}, {3, 1920}, {3, 2000}};
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " pitch " << c.pitch);
        int32_t w = 320 * c.scale, h = 240 * c.scale, top = 20 * c.scale, bottom = 220 * c.scale;
        std::vector<uint8_t> pixels((size_t)c.pitch * h, 0xAB);
        blit_frame_scaled(frame.data(), pixels.data(), c.pitch, c.scale);
        for (int y = 0; y < h; y++) {
            const uint8_t *row = pixels.data() + (size_t)y * c.pitch;
            for (int x = 0; x < w; x++) {
                uint16_t px;
                memcpy(&px, row + 2 * x, 2);
                // Integer division gives a whole block one source byte: at scale 3, x 7 and y 65
                // land on frame row 1, column 2, byte 322.
                if (y >= top && y < bottom)
                    ASSERT_EQ(px, 0x1000 + frame[(y / c.scale - 20) * 320 + x / c.scale]) << x << "," << y;
                else
                    ASSERT_EQ(px, 0xABAB) << "letterbox row " << y << " written";
            }
            for (int b = 2 * w; b < c.pitch; b++) ASSERT_EQ(row[b], 0xAB) << "padding written, row " << y;
        }
        if (c.scale == 1) {
            std::vector<uint8_t> plain((size_t)c.pitch * h, 0xAB);
            blit_frame(frame.data(), plain.data(), c.pitch);
            EXPECT_EQ(pixels, plain);
        }
    }
}
