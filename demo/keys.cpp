#include "demo/keys.h"
#include "demo/frame.h"
#include "effects/video.h"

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
        case key_f1:
            f.feedback = (f.feedback + 1) % 4;
            break;
        case key_f2:
            f.blur = (f.blur + 1) % 4;
            break;
        case key_f3:
            f.blox = (f.blox + 1) % 3;
            break;
        case key_f4:
            f.film = (f.film + 1) % 2;
            break;
        default:
            break;
    }
}
