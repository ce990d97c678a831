#include "assets/assets.h"
#include "demo/frame.h"
#include "demo/keys.h"
#include "effects/video.h"
#include <gtest/gtest.h>

namespace {
frame_settings_t base() { return {3, false, false, 1.0f, 0, 0, 0, 0, false, 0.0f, 255, 0, 0, false}; }
}  // namespace

TEST(Keys, EventTableChangesTheFrameSettings) {
    struct Case {
        int type, key;
        float speed;
        frame_settings_t (*edit)(frame_settings_t);
    };
    const Case cases[] = {
        {event_mousedown, 0, 1.0f,
         [](frame_settings_t f) {
             f.quit = true;
             return f;
         }},
        {event_mousedown, 3, 1.0f,
         [](frame_settings_t f) {
             f.quit = true;
             return f;
         }},
        {event_keydown, key_escape, 1.0f,
         [](frame_settings_t f) {
             f.quit = true;
             return f;
         }},
        {event_keydown, key_up, 1.0f,
         [](frame_settings_t f) {
             f.video_speed = (float)(1.0 + 0.05);
             return f;
         }},
        {event_keydown, key_down, 1.0f,
         [](frame_settings_t f) {
             f.video_speed = (float)(1.0 - 0.05);
             return f;
         }},
        {event_keydown, key_down, 0.0f, [](frame_settings_t f) { return f; }},
        {event_keydown, key_down, -0.5f, [](frame_settings_t f) { return f; }},
        {event_keydown, key_down, 0.03f,
         [](frame_settings_t f) {
             f.video_speed = (float)((double)0.03f - 0.05);
             return f;
         }},
        {event_keydown, key_f1, 1.0f,
         [](frame_settings_t f) {
             f.feedback = 1;
             return f;
         }},
        {event_keydown, key_f2, 1.0f,
         [](frame_settings_t f) {
             f.blur = 1;
             return f;
         }},
        {event_keydown, key_f3, 1.0f,
         [](frame_settings_t f) {
             f.blox = 1;
             return f;
         }},
        {event_keydown, key_f4, 1.0f,
         [](frame_settings_t f) {
             f.film = 1;
             return f;
         }},
        {event_keydown, 'a', 1.0f, [](frame_settings_t f) { return f; }},
        {12, 0, 1.0f, [](frame_settings_t f) { return f; }},          // window close: ignored
        {3, key_escape, 1.0f, [](frame_settings_t f) { return f; }},  // key release
    };
    for (const Case &c : cases) {
        frame_settings = base();
        frame_settings.video_speed = c.speed;
        frame_settings_t want = base();
        want.video_speed = c.speed;
        want = c.edit(want);
        handle_event(c.type, c.key);
        EXPECT_TRUE(frame_settings == want) << "type " << c.type << " key " << c.key;
    }
    // -0.02 as a float, from the double sum
    EXPECT_FLOAT_EQ((float)((double)0.03f - 0.05), -0.02f);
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
