/*
 * Checks the pixels that reach an SDL surface, first in memory and then on an opened screen.
 * palette_table turns each grey byte of the frame into a 16-bit pixel, so it must be filled before
 * a frame is drawn. The 200 frame rows sit in the middle of 240 lines, with 20 black ones above
 * and below.
 */
#include "demo/blit.h"
#include "demo/frame.h"
#include "demo/screen_sdl.h"
#include <SDL.h>
#include <gtest/gtest.h>

// A 16-bit memory surface stands in for the screen.
TEST(ScreenSdl, GreyRampPaletteAndLetterboxedFrame) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_NE(s, nullptr);
    screen_reset();  // a memory surface of the plain size, whatever was opened before
    init_palette(s, 1, 0);
    EXPECT_EQ(palette_table[0], 0);
    EXPECT_EQ(palette_table[255], 0xFFFF);
    EXPECT_EQ(palette_table[128], SDL_MapRGB(s->format, 128, 128, 128));
    // The mask keeps the five red bits. Many neighbouring greys share a value there, so the ramp
    // may stand still but not fall.
    for (int g = 1; g < 256; g++) EXPECT_GE(palette_table[g] & 0xF800, palette_table[g - 1] & 0xF800);

    clear_screen(s);
    for (int i = 0; i < frame_bytes; i++) buf[i] = 255;
    blit_surface(s, buf);
    for (int y = 0; y < 240; y++) {
        // pitch counts bytes, so the row offset is added before the cast to 16-bit pixels.
        const uint16_t *row = (const uint16_t *)((const uint8_t *)s->pixels + y * s->pitch);
        uint16_t want = (y >= 20 && y < 220) ? 0xFFFF : 0;
        for (int x = 0; x < 320; x++) ASSERT_EQ(row[x], want) << x << "," << y;
    }
    SDL_FreeSurface(s);
}

// The dummy video driver gives a real screen surface at each enlargement.
TEST(ScreenSdl, OpenScreenAtEachScaleShowsTheFrameEnlarged) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The right half holds the row number, so a shifted or repeated row shows.
    for (int i = 0; i < frame_bytes; i++) buf[i] = (uint8_t)(i % 320 < 160 ? 255 : i / 320);
    for (int32_t scale : {2, 3, 1}) {
        SCOPED_TRACE(scale);
        SDL_Surface *s = open_screen(scale, 0);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        ASSERT_EQ(s->w, 320 * scale);
        ASSERT_EQ(s->h, 240 * scale);
        init_palette(s, 1, 0);
        clear_screen(s);
        show_frame(s, buf);
        for (int y = 0; y < s->h; y++) {
            const uint16_t *row = (const uint16_t *)((const uint8_t *)s->pixels + y * s->pitch);
            int r = y / scale - 20;
            for (int x = 0; x < s->w; x++) {
                uint16_t want = r < 0 || r >= 200 ? 0 : palette_table[buf[r * 320 + x / scale]];
                ASSERT_EQ(row[x], want) << x << "," << y;
            }
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
