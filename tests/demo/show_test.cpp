// The per-frame step that both platform loops call: the order of its parts
// decides what a key press changes and which buffer is shown.
#include "assets/assets.h"
#include "demo/frame.h"
#include "demo/keys.h"
#include "demo/show.h"
#include "demo/startup.h"
#include "demo/timeline.h"
#include "effects/video.h"
#include <gtest/gtest.h>

namespace {

struct step_record {
    float speed_seen_by_events;  // what the timeline left for the keys
    const uint8_t *presented;
    int presents;
};
step_record seen;

void press_up() {
    seen.speed_seen_by_events = frame_settings.video_speed;
    handle_event(event_keydown, key_up);
}
void no_events() { seen.speed_seen_by_events = frame_settings.video_speed; }
void record_present(const uint8_t *frame) {
    seen.presented = frame;
    seen.presents++;
    // The pipeline has run by now, with the key's change in place.
    EXPECT_EQ(curbuf, frame);
}

struct ShowStep : ::testing::Test {
    static void SetUpTestSuite() { build_effect_tables(); }
    void SetUp() override {
        seen = {};
        show_reset();
    }
    void TearDown() override { show_reset(); }
};

}  // namespace

TEST_F(ShowStep, OneFrameInTheOrderOfTheFrameLoop) {
    struct step_case {
        const char *name;
        int32_t pos;
        void (*events)();
        float table_speed;  // scene row's speed, what the events see
        float drawn_speed;  // after the events
        bool film;          // the film step shows buf2
        bool last;
    } cases[] = {
        {"first row", 0, no_events, 0.2f, 0.2f, false, false},
        {"Up after the timeline", 0, press_up, 0.2f, (float)((double)0.2f + 0.05), false, false},
        {"film row shows buf2", 332, no_events, 1.0f, 1.0f, true, false},
        {"1840 keeps running", 1840, no_events, 1.5f, 1.5f, true, false},
        {"1841 is the last frame", 1841, no_events, 1.5f, 1.5f, true, true},
    };
    for (const step_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        bool last = show_step(10, c.pos, c.events, record_present);
        EXPECT_EQ(seen.speed_seen_by_events, c.table_speed);
        EXPECT_EQ(frame_settings.video_speed, c.drawn_speed);
        EXPECT_EQ(seen.presents, 1);
        EXPECT_EQ(seen.presented, c.film ? buf2 : buf);
        EXPECT_EQ(curbuf, buf);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(ShowStep, EscapeEndsTheRunAfterTheFrameIsShown) {
    bool last = show_step(
        10, 500, [] { handle_event(event_keydown, key_escape); }, record_present);
    EXPECT_TRUE(last);
    EXPECT_EQ(seen.presents, 1);
}

TEST(ShowStart, TheWaitEndsWhenTheFirstRowHasPlayed) {
    EXPECT_FALSE(show_song_started(-37));
    EXPECT_TRUE(show_song_started(0));
}
