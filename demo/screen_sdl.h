// The SDL side of the screen: palette from the surface's pixel format,
// clearing, and showing the buffer curbuf names.
#pragma once
#include <SDL.h>
#include <cstdint>

void init_palette(SDL_Surface *screen, int32_t step, int32_t offset);
void clear_screen(SDL_Surface *screen);
void blit_surface(SDL_Surface *screen, const uint8_t *frame);  // no flip
void show_frame(SDL_Surface *screen, const uint8_t *frame);
