// The page's side of the frame loop's input: its keys. The page keeps to
// them; the browser's gamepad is not asked for.
#include "demo/events_sdl.h"
#include "demo/keys.h"
#include <SDL.h>
#include <cstdio>

void open_pad() {}

// The browser's key numbers for the keys of the event table. A mouse click
// starts the show on the page, so it does not also end it here.
// Each key taken is noted on the console, where the page's test sees it.
static const struct {
    SDL_Keycode web;
    int key;
    const char *name;
} key_map[] = {
    {SDLK_RETURN, key_return, "Return"},
    {SDLK_ESCAPE, key_escape, "Escape"},
    {SDLK_SPACE, key_space, "Space"},
    {SDLK_UP, key_up, "Up"},
    {SDLK_DOWN, key_down, "Down"},
    {SDLK_F1, key_f1, "F1"},
    {SDLK_F2, key_f2, "F2"},
    {SDLK_F3, key_f3, "F3"},
    {SDLK_F4, key_f4, "F4"},
};

void handle_pending_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type != SDL_KEYDOWN) continue;
        for (const auto &k : key_map)
            if (e.key.keysym.sym == k.web) {
                handle_event(event_keydown, k.key);
                std::printf("orvalis: key %s\n", k.name);
            }
    }
}
