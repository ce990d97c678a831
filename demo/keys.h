// The frame loop's event table: keys and mouse buttons pressed while the
// show runs, and a handheld's buttons and pad standing for those keys. Only
// the SDL event type, key code and the joystick's index and value matter here.
#pragma once
#include <cstdint>

constexpr int event_keydown = 2;     // SDL_KEYDOWN
constexpr int event_mousedown = 5;   // SDL_MOUSEBUTTONDOWN
constexpr int event_joyaxis = 7;     // SDL_JOYAXISMOTION
constexpr int event_joyhat = 9;      // SDL_JOYHATMOTION
constexpr int event_joybutton = 10;  // SDL_JOYBUTTONDOWN
constexpr int key_return = 13, key_escape = 27, key_space = 32;
constexpr int key_up = 273, key_down = 274;
constexpr int key_f1 = 282, key_f2 = 283, key_f3 = 284, key_f4 = 285;

// Applies one event to frame_settings (or to the current video record and
// the shared playback direction); other events and keys are ignored.
void handle_event(int type, int key);

// The buttons as SDL numbers them on a handheld of the device class: the
// eight pad directions first, then the face and shoulder buttons.
enum pad_button {
    pad_up,
    pad_up_left,
    pad_left,
    pad_down_left,
    pad_down,
    pad_down_right,
    pad_right,
    pad_up_right,
    pad_start,
    pad_select,
    pad_l,
    pad_r,
    pad_a,
    pad_b,
    pad_x,
    pad_y,
    pad_volume_up,
    pad_volume_down,
    pad_stick_press,
    pad_buttons
};

// The bits of an SDL hat's value.
enum pad_hat_bit { hat_up = 1, hat_right = 2, hat_down = 4, hat_left = 8 };

// The stick's vertical axis, and how far it must lean to count as a press
// (and come back before it counts again), out of 32767.
constexpr int pad_vertical_axis = 1;
constexpr int pad_axis_press = 16384, pad_axis_release = 8192;

// The key a pad button stands for (a diagonal counts as its up or down), 0
// for a button without an action or out of range.
int pad_key(int button);

// Applies one event of the first joystick as the key press it stands for: a
// button pressed, the vertical axis or the hat newly leaning up or down.
// Other axes, hats and buttons are ignored; holding a direction presses once.
void handle_pad_event(int type, int index, int value);

// Forgets which way the stick and hat lean, as at start-up.
void pad_reset();
