// The palette table (grey level -> 16-bit screen colour) and the blit that
// shows a 320x200 frame buffer letterboxed in the 320x240 screen.
#pragma once
#include <cstdint>

constexpr int32_t screen_width = 320, screen_height = 240;
constexpr int32_t letterbox_top = 20;  // frame rows land on screen rows 20..219

extern uint16_t palette_table[256];

// The grey level c that palette entry g takes: g * step - offset, clamped.
int32_t palette_level(int32_t g, int32_t step, int32_t offset);

// Writes the frame into screen rows 20..219 of 16-bit pixels whose rows are
// pitch bytes apart; the letterbox rows are not touched.
void blit_frame(const uint8_t *frame, uint8_t *pixels, int32_t pitch);

// The largest whole enlargement of the screen a desktop window gets.
constexpr int32_t screen_scale_max = 6;

// The same picture on a screen enlarged scale times (1..screen_scale_max):
// each frame pixel becomes a scale x scale block, the frame's rows landing on
// screen rows 20 x scale .. 220 x scale - 1; the letterbox rows are not touched.
void blit_frame_scaled(const uint8_t *frame, uint8_t *pixels, int32_t pitch, int32_t scale);

// The palette of a 16-bit 5-6-5 screen, as SDL maps greys on one.
void init_palette_rgb565(int32_t step, int32_t offset);
