/*
 * Feeds made-up joystick and keyboard events through SDL's queue and checks what they do to the
 * shared frame_settings, videot and video_dir. A table covers the buttons, stick and hat, each
 * case starting from the same settings and comparing the whole struct, so an unexpected change
 * fails too. Separate tests cover the buttons that act on the videos and a run where the pad is
 * opened with no joystick events.
 */
#include "assets/assets.h"
#include "demo/events_sdl.h"
#include "demo/frame.h"
#include "demo/keys.h"
#include "effects/video.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Values are positional, so they must stay in the order of the fields of frame_settings_t; the
// 1.0f is the video speed the steps below start from.
frame_settings_t base() { return {3, false, false, 1.0f, 0, 0, 0, 0, false, 0.0f, 255, 0, 0, false}; }

// Joystick 0 unless told otherwise; the table uses 1 to show that a second joystick's Start does
// not quit.
SDL_Event button(int b, int which = 0) {
    SDL_Event e{};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = (uint8_t)which;
    e.jbutton.button = (uint8_t)b;
    e.jbutton.state = SDL_PRESSED;
    return e;
}
SDL_Event released(int b) {
    SDL_Event e = button(b);
    e.type = SDL_JOYBUTTONUP;
    e.jbutton.state = SDL_RELEASED;
    return e;
}
SDL_Event axis(int a, int v) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = (uint8_t)a;
    e.jaxis.value = (int16_t)v;
    return e;
}
SDL_Event hat(int v) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.value = (uint8_t)v;
    return e;
}

// Starting SDL's video also brings up the event queue the tests push into. Being an object, it
// shuts down even when a failed ASSERT returns early from the test.
struct Pushed {
    Pushed() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    ~Pushed() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};
}  // namespace

// The events reach the show as a person's presses would: pushed into SDL's
// queue and read by the frame step's handler.
TEST(EventsSdl, PadEventsActAsTheKeysTheyStandFor) {
    Pushed sdl;
    // Computed in double and then narrowed, since the settings are compared for exact equality and
    // another rounding would fail.
    const float up = (float)(1.0 + 0.05), down = (float)(1.0 - 0.05);
    struct Case {
        const char *what;
        std::vector<SDL_Event> events;
        // Turns the base settings into the expected ones. Null means only the speed changes, and
        // then the case's name picks the direction: with "down" in it the speed falls, otherwise
        // it rises.
        frame_settings_t (*edit)(frame_settings_t);
    };
    const Case cases[] = {
        {"Start",
         {button(pad_start)},
         [](frame_settings_t f) {
             f.quit = true;
             return f;
         }},
        {"L",
         {button(pad_l)},
         [](frame_settings_t f) {
             f.feedback = 1;
             return f;
         }},
        {"R",
         {button(pad_r)},
         [](frame_settings_t f) {
             f.blur = 1;
             return f;
         }},
        {"X",
         {button(pad_x)},
         [](frame_settings_t f) {
             f.blox = 1;
             return f;
         }},
        {"Y",
         {button(pad_y)},
         [](frame_settings_t f) {
             f.film = 1;
             return f;
         }},
        {"pad up", {button(pad_up)}, nullptr},
        {"pad up-left", {button(pad_up_left)}, nullptr},
        {"pad up-right", {button(pad_up_right)}, nullptr},
        {"stick up", {axis(pad_vertical_axis, -32768)}, nullptr},
        {"hat up", {hat(hat_up)}, nullptr},
        {"hat up-left", {hat(hat_up | hat_left)}, nullptr},
        {"pad down", {button(pad_down)}, nullptr},
        {"pad down-left", {button(pad_down_left)}, nullptr},
        {"pad down-right", {button(pad_down_right)}, nullptr},
        {"stick down", {axis(pad_vertical_axis, 32767)}, nullptr},
        {"hat down", {hat(hat_down)}, nullptr},
        {"unmapped: Select, left, right, volume",
         {button(pad_select), button(pad_left), button(pad_right), button(pad_volume_up), button(99)},
         [](frame_settings_t f) { return f; }},
        {"released buttons, sideways stick and hat",
         {released(pad_start), axis(0, 32767), hat(hat_left)},
         [](frame_settings_t f) { return f; }},
        {"a second joystick", {button(pad_start, 1)}, [](frame_settings_t f) { return f; }},
        {"two buttons in one frame add up",
         {button(pad_l), button(pad_l), button(pad_r)},
         [](frame_settings_t f) {
             f.feedback = 2;
             f.blur = 1;
             return f;
         }},
        {"a stick held up presses once", {axis(1, -20000), axis(1, -30000), axis(1, -12000), axis(1, -20000)}, nullptr},
        {"the stick back to the middle and up again",
         {axis(1, -20000), axis(1, 0), axis(1, -20000)},
         [](frame_settings_t f) {
             // The second step adds to the speed already rounded to float, so the sum is built the
             // same way. Going back to 0 let the stick press again; in the case before, easing
             // from -30000 to -12000 still counted as held.
             f.video_speed = (float)((double)(float)(1.0 + 0.05) + 0.05);
             return f;
         }},
        {"a button and a direction in one frame",
         {button(pad_x), button(pad_down)},
         [](frame_settings_t f) {
             f.blox = 1;
             f.video_speed = (float)(1.0 - 0.05);
             return f;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A case may end with the stick still pushed. The held-up case ends at -20000 and the next
        // begins there, so without a reset its first push would not count and one step would be
        // missing.
        pad_reset();
        frame_settings = base();
        frame_settings_t want = base();
        if (c.edit)
            want = c.edit(want);
        else
            want.video_speed = std::string(c.what).find("down") != std::string::npos ? down : up;
        for (SDL_Event e : c.events) ASSERT_EQ(SDL_PushEvent(&e), 0);
        handle_pending_events();
        EXPECT_TRUE(frame_settings == want) << "speed " << frame_settings.video_speed << " feedback "
                                            << frame_settings.feedback << " quit " << frame_settings.quit;
    }
}

TEST(EventsSdl, PadAAndBRewindAndTurnTheVideos) {
    Pushed sdl;
    frame_settings = base();
    frame_settings.video = 13;  // 13 mod 10 = record 3
    videot[3].position = 7.5f;
    // The direction is compared with its value on entry, not a fixed sign, and the second press of
    // B puts the shared variable back.
    float dir = video_dir;
    SDL_Event a = button(pad_a), b = button(pad_b);
    ASSERT_EQ(SDL_PushEvent(&a), 0);
    ASSERT_EQ(SDL_PushEvent(&b), 0);
    handle_pending_events();
    EXPECT_EQ(videot[3].position, 0.0f);
    EXPECT_EQ(video_dir, -dir);
    ASSERT_EQ(SDL_PushEvent(&b), 0);
    handle_pending_events();
    EXPECT_EQ(video_dir, dir);
}

// Without a joystick the show opens none and the keys work as before.
TEST(EventsSdl, NoJoystickChangesNothing) {
    Pushed sdl;
    open_pad();
    frame_settings = base();
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_F1;
    ASSERT_EQ(SDL_PushEvent(&k), 0);
    handle_pending_events();
    EXPECT_EQ(frame_settings.feedback, 1);
}
