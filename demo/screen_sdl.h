// The SDL side of the screen: opening it at its enlargement, palette from
// the surface's pixel format, clearing, and showing the buffer curbuf names.
#pragma once
#include <SDL.h>
#include <cstdint>

// After SDL_Init: the name of the text-mode driver ("aalib", "caca") SDL
// fell back to for want of a display, when the user chose no driver
// (SDL_VIDEODRIVER unset or empty); nullptr for a real screen (X11, a
// handheld's framebuffer console) or a driver the user asked for.
const char *screen_text_fallback();

// 320 x scale by 240 x scale at 16 bits, full screen or in a window; from
// then on every frame is shown enlarged scale times. nullptr on failure.
SDL_Surface *open_screen(int32_t scale, int fullscreen);
// Back to the start: frames are shown unenlarged until the next open_screen.
void screen_reset();
void init_palette(SDL_Surface *screen, int32_t step, int32_t offset);
void clear_screen(SDL_Surface *screen);
void blit_surface(SDL_Surface *screen, const uint8_t *frame);  // no flip
void show_frame(SDL_Surface *screen, const uint8_t *frame);
