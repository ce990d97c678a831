// The frame loop's event table: keys and mouse buttons pressed while the
// show runs. Only the SDL event type and key code matter here.
#pragma once
#include <cstdint>

constexpr int event_keydown = 2;    // SDL_KEYDOWN
constexpr int event_mousedown = 5;  // SDL_MOUSEBUTTONDOWN
constexpr int key_return = 13, key_escape = 27, key_space = 32;
constexpr int key_up = 273, key_down = 274;
constexpr int key_f1 = 282, key_f2 = 283, key_f3 = 284, key_f4 = 285;

// Applies one event to frame_settings (or to the current video record and
// the shared playback direction); other events and keys are ignored.
void handle_event(int type, int key);
