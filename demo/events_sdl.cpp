/*
 * Drains SDL's queue into the shared event table, joystick 0's events going through
 * handle_pad_event, which turns them into key presses. open_pad comes first, since joystick events
 * arrive only once the joystick is open.
 */
#include "demo/events_sdl.h"
#include "demo/keys.h"
#include <SDL.h>

// Event types and hat bits are passed on unconverted, so the build stops if SDL's numbers differ
// from the table's.
static_assert(event_keydown == SDL_KEYDOWN && event_mousedown == SDL_MOUSEBUTTONDOWN);
static_assert(event_joyaxis == SDL_JOYAXISMOTION && event_joyhat == SDL_JOYHATMOTION &&
              event_joybutton == SDL_JOYBUTTONDOWN);
static_assert(hat_up == SDL_HAT_UP && hat_right == SDL_HAT_RIGHT && hat_down == SDL_HAT_DOWN &&
              hat_left == SDL_HAT_LEFT);

static SDL_Joystick *pad;

void open_pad() {
    pad_reset();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0 || SDL_NumJoysticks() < 1) return;
    pad = SDL_JoystickOpen(0);
    if (pad) SDL_JoystickEventState(SDL_ENABLE);
}

void handle_pending_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_KEYDOWN:
                handle_event(e.type, e.key.keysym.sym);
                break;
            // Only the first joystick is opened; another one's events would
            // come from a pad the show did not ask for.
            case SDL_JOYBUTTONDOWN:
                if (e.jbutton.which == 0) handle_pad_event(e.type, e.jbutton.button, 0);
                break;
            case SDL_JOYAXISMOTION:
                if (e.jaxis.which == 0) handle_pad_event(e.type, e.jaxis.axis, e.jaxis.value);
                break;
            case SDL_JOYHATMOTION:
                if (e.jhat.which == 0) handle_pad_event(e.type, e.jhat.hat, e.jhat.value);
                break;
            default:
                // Key 0 is enough here: a mouse press ends the show by its type alone, and
                // handle_event ignores the other types.
                handle_event(e.type, 0);
                break;
        }
    }
}
