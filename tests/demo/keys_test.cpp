#include "assets/assets.h"
#include "demo/frame.h"
#include "demo/keys.h"
#include "effects/video.h"
#include <gtest/gtest.h>

namespace {
frame_settings_t base() { return {3, false, false, 1.0f, 0, 0, 0, 0, false, 0.0f, 255, 0, 0, false}; }
}  // namespace

// Each event from the same settings; all the settings it does not name stay
// as they were. The speed steps by 0.05 in double precision and is kept as a
// float, so its values are those floats.
TEST(Keys, EventTableChangesTheFrameSettings) {
    struct Case {
        int type, key;
        float speed, speed_after;
        int32_t feedback, blur, blox, film;
        bool quit;
    };
    const Case cases[] = {
        {event_mousedown, 0, 1.0f, 1.0f, 0, 0, 0, 0, true},
        {event_mousedown, 3, 1.0f, 1.0f, 0, 0, 0, 0, true},
        {event_keydown, key_escape, 1.0f, 1.0f, 0, 0, 0, 0, true},
        {event_keydown, key_up, 1.0f, 1.05f, 0, 0, 0, 0, false},
        {event_keydown, key_down, 1.0f, 0.95f, 0, 0, 0, 0, false},
        {event_keydown, key_down, 0.0f, 0.0f, 0, 0, 0, 0, false},  // stopped: down does nothing more
        {event_keydown, key_down, -0.5f, -0.5f, 0, 0, 0, 0, false},
        {event_keydown, key_down, 0.03f, -0.0200000014f, 0, 0, 0, 0, false},  // a last step below zero
        {event_keydown, key_f1, 1.0f, 1.0f, 1, 0, 0, 0, false},
        {event_keydown, key_f2, 1.0f, 1.0f, 0, 1, 0, 0, false},
        {event_keydown, key_f3, 1.0f, 1.0f, 0, 0, 1, 0, false},
        {event_keydown, key_f4, 1.0f, 1.0f, 0, 0, 0, 1, false},
        {event_keydown, 'a', 1.0f, 1.0f, 0, 0, 0, 0, false},
        {12, 0, 1.0f, 1.0f, 0, 0, 0, 0, false},          // window close: ignored
        {3, key_escape, 1.0f, 1.0f, 0, 0, 0, 0, false},  // key release
    };
    for (const Case &c : cases) {
        frame_settings = base();
        frame_settings.video_speed = c.speed;
        frame_settings_t want = base();
        want.video_speed = c.speed_after;
        want.feedback = c.feedback;
        want.blur = c.blur;
        want.blox = c.blox;
        want.film = c.film;
        want.quit = c.quit;
        handle_event(c.type, c.key);
        EXPECT_TRUE(frame_settings == want) << "type " << c.type << " key " << c.key << " speed " << c.speed;
    }
}

// Twenty presses of down from full speed end a hair below zero, where the
// clip stands all but still and further presses change nothing.
TEST(Keys, DownStopsTheVideoJustBelowZero) {
    frame_settings = base();
    for (int i = 0; i < 19; i++) handle_event(event_keydown, key_down);
    EXPECT_EQ(frame_settings.video_speed, 0.0499998443f);
    handle_event(event_keydown, key_down);
    EXPECT_EQ(frame_settings.video_speed, -1.55717132e-07f);
    for (int i = 0; i < 5; i++) handle_event(event_keydown, key_down);
    EXPECT_EQ(frame_settings.video_speed, -1.55717132e-07f);
    handle_event(event_keydown, key_up);
    EXPECT_EQ(frame_settings.video_speed, 0.0499998443f);
}

TEST(Keys, SwitchesWrapAndPressesAddUp) {
    frame_settings = base();
    for (int i = 0; i < 5; i++) handle_event(event_keydown, key_f1);
    for (int i = 0; i < 5; i++) handle_event(event_keydown, key_f2);
    for (int i = 0; i < 4; i++) handle_event(event_keydown, key_f3);
    for (int i = 0; i < 3; i++) handle_event(event_keydown, key_f4);
    EXPECT_EQ(frame_settings.feedback, 1);
    EXPECT_EQ(frame_settings.blur, 1);
    EXPECT_EQ(frame_settings.blox, 1);
    EXPECT_EQ(frame_settings.film, 1);
}

TEST(Keys, ReturnRewindsTheCurrentVideoAndSpaceTurnsAll) {
    frame_settings = base();
    frame_settings.video = 13;  // 13 mod 10 = record 3
    videot[3].position = 7.5f;
    videot[2].position = 4.0f;
    handle_event(event_keydown, key_return);
    EXPECT_EQ(videot[3].position, 0.0f);
    EXPECT_EQ(videot[2].position, 4.0f);
    videot[2].position = 0.0f;

    float dir = video_dir;
    handle_event(event_keydown, key_space);
    EXPECT_EQ(video_dir, -dir);
    handle_event(event_keydown, key_space);
    EXPECT_EQ(video_dir, dir);
}
