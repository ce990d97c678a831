/*
 * Opens the SDL screen and puts frames on it. open_screen records the scale by which blit_surface
 * later chooses the plain or the enlarged blit. init_palette needs the opened surface, whose pixel
 * format decides the words in the table both blits read.
 */
#include "demo/screen_sdl.h"
#include "demo/blit.h"
#include <cstdlib>
#include <cstring>

static int32_t screen_scale = 1;

SDL_Surface *open_screen(int32_t scale, int fullscreen) {
    screen_scale = scale;
    return SDL_SetVideoMode(screen_width * scale, screen_height * scale, 16, fullscreen ? SDL_FULLSCREEN : 0);
}

void screen_reset() { screen_scale = 1; }

void init_palette(SDL_Surface *screen, int32_t step, int32_t offset) {
    for (int32_t g = 0; g < 256; g++) {
        Uint8 c = (Uint8)palette_level(g, step, offset);
        palette_table[g] = (uint16_t)SDL_MapRGB(screen->format, c, c, c);
    }
}

void clear_screen(SDL_Surface *screen) {
    SDL_LockSurface(screen);
    std::memset(screen->pixels, 0, (size_t)screen->pitch * (size_t)screen->h);
    SDL_UnlockSurface(screen);
}

void blit_surface(SDL_Surface *screen, const uint8_t *frame) {
    SDL_LockSurface(screen);
    if (screen_scale == 1)
        blit_frame(frame, (uint8_t *)screen->pixels, screen->pitch);
    else
        blit_frame_scaled(frame, (uint8_t *)screen->pixels, screen->pitch, screen_scale);
    SDL_UnlockSurface(screen);
}

void show_frame(SDL_Surface *screen, const uint8_t *frame) {
    blit_surface(screen, frame);
    SDL_Flip(screen);
}

const char *screen_text_fallback() {
    const char *chosen = std::getenv("SDL_VIDEODRIVER");
    // A driver named in the environment gives nullptr, even a text one; only SDL's own pick is
    // reported.
    if (chosen && *chosen) return nullptr;
    // static, since the caller gets a pointer into it; the next call may overwrite the name.
    static char name[32];
    if (!SDL_VideoDriverName(name, sizeof name)) return nullptr;
    return std::strcmp(name, "aalib") == 0 || std::strcmp(name, "caca") == 0 ? name : nullptr;
}
