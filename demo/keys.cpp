#include "demo/keys.h"
#include "demo/frame.h"
#include "effects/video.h"

// The effect switches: each press moves its setting on to the next of its
// values, wrapping round to 0 (off).
static const struct {
    int key;
    int32_t frame_settings_t::*setting;
    int32_t values;
} switch_keys[] = {
    {key_f1, &frame_settings_t::feedback, 4},
    {key_f2, &frame_settings_t::blur, 4},
    {key_f3, &frame_settings_t::blox, 3},
    {key_f4, &frame_settings_t::film, 2},
};

void handle_event(int type, int key) {
    frame_settings_t &f = frame_settings;
    if (type == event_mousedown) {
        f.quit = true;
        return;
    }
    if (type != event_keydown) return;
    switch (key) {
        case key_return:
            video_zero_frame(frame_video());
            break;
        case key_escape:
            f.quit = true;
            break;
        case key_space:
            video_turn_direction();
            break;
        case key_up:
            f.video_speed = (float)((double)f.video_speed + 0.05);
            break;
        case key_down:
            if (f.video_speed > 0.0f) f.video_speed = (float)((double)f.video_speed - 0.05);
            break;
        default:
            for (const auto &sw : switch_keys)
                if (sw.key == key) f.*sw.setting = (f.*sw.setting + 1) % sw.values;
            break;
    }
}

// Start ends the show, as Escape does; the face and shoulder buttons take
// the keys a hand reaches without looking.
static const struct {
    pad_button button;
    int key;
} pad_keys[] = {
    // clang-format off
    {pad_start, key_escape},
    {pad_a,     key_return},
    {pad_b,     key_space},
    {pad_l,     key_f1},
    {pad_r,     key_f2},
    {pad_x,     key_f3},
    {pad_y,     key_f4},
    {pad_up,    key_up},   {pad_up_left,   key_up},   {pad_up_right,   key_up},
    {pad_down,  key_down}, {pad_down_left, key_down}, {pad_down_right, key_down},
    // clang-format on
};

int pad_key(int button) {
    for (const auto &p : pad_keys)
        if (p.button == button) return p.key;
    return 0;
}

// An axis or hat moves through many values in one push; only the moment it
// starts leaning a new way is a press. -1 up, 0 centred, 1 down.
static int axis_lean, hat_lean;

static void lean_to(int *lean, int now) {
    if (now != 0 && now != *lean) handle_event(event_keydown, now < 0 ? key_up : key_down);
    *lean = now;
}

void handle_pad_event(int type, int index, int value) {
    switch (type) {
        case event_joybutton:
            if (int key = pad_key(index)) handle_event(event_keydown, key);
            break;
        case event_joyaxis:
            if (index != pad_vertical_axis) break;
            // Between the two thresholds the stick keeps the way it leant.
            if (value <= -pad_axis_press)
                lean_to(&axis_lean, -1);
            else if (value >= pad_axis_press)
                lean_to(&axis_lean, 1);
            else if (value > -pad_axis_release && value < pad_axis_release)
                lean_to(&axis_lean, 0);
            break;
        case event_joyhat:
            if (index != 0) break;
            lean_to(&hat_lean, value & hat_up ? -1 : value & hat_down ? 1 : 0);
            break;
        default:
            break;
    }
}

void pad_reset() { axis_lean = hat_lean = 0; }
