/*
 * Checks how a music position picks a text row and a scene row, and how timeline_apply turns them
 * into frame_settings. Its first argument is the tick, from which the warp and blox timers count,
 * and its second is the position. Rewinds, reversals and timers depend on what earlier calls left
 * behind, so the order of calls within a test is part of what it checks.
 */
#include "assets/assets.h"
#include "demo/frame.h"
#include "demo/pipeline.h"
#include "demo/timeline.h"
#include "effects/video.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// The timeline and video state outlives a single test, so it is reset before each one; the video
// is reset afterwards as well.
struct Timeline : ::testing::Test {
    void SetUp() override {
        timeline_reset();
        videot_reset();
        video_reset();
    }
    void TearDown() override {
        videot_reset();
        video_reset();
    }
};
}  // namespace

TEST_F(Timeline, TextLookupKeepsTableOrderSoRow40WinsFrom1700) {
    struct Case {
        int32_t pos, row, strip, x, y;
    };
    // Neighbouring positions pin the borders: 99 is still row 0 and 100 is row 1. The last case
    // steps back from 1863 to 1112, so the row must follow from the position alone.
    const Case cases[] = {
        {0, 0, 255, 100, 5},    {99, 0, 255, 100, 5},  {100, 1, 2, 100, 5},
        {1699, 33, 9, 100, 20}, {1700, 40, 255, 0, 0}, {1702, 40, 255, 0, 0},
        {1742, 40, 255, 0, 0},  {1863, 40, 255, 0, 0}, {1112, 22, 8, 100, 20},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(text_lookup(c.pos), c.row) << c.pos;
        timeline_apply(10, c.pos);
        EXPECT_EQ(frame_settings.text_strip, c.strip) << c.pos;
        EXPECT_EQ(frame_settings.text_x, c.x) << c.pos;
        EXPECT_EQ(frame_settings.text_y, c.y) << c.pos;
    }
}

TEST_F(Timeline, SceneLookupAndDecodedSettings) {
    struct Case {
        int32_t pos, row, video;
        bool tunnel;
        float speed, param;
        int film, feedback, blox, blur;
    };
    const Case cases[] = {
        {0, 0, 7, false, 0.2f, 0.0f, 0, 0, 0, 0},     {147, 1, 7, false, 0.1f, 0.0f, 0, 0, 0, 0},
        {200, 3, 2, true, 1.0f, 0.1f, 0, 0, 0, 0},    {332, 6, 4, false, 1.0f, -1.0f, 1, 0, 0, 0},
        {440, 11, 8, false, 0.8f, 0.0f, 0, 1, 0, 0},  {816, 24, 7, false, 1.0f, -1.0f, 0, 0, 0, 1},
        {1244, 49, 5, true, 0.8f, 1.0f, 0, 0, 0, 0},  {1600, 62, 1, false, 0.8f, 0.0f, 0, 0, 1, 0},
        {1863, 76, 0, false, 1.5f, 0.1f, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(scene_lookup(c.pos), c.row) << c.pos;
        timeline_apply(10, c.pos);
        const frame_settings_t &f = frame_settings;
        EXPECT_EQ(f.video, c.video) << c.pos;
        EXPECT_EQ(f.tunnel, c.tunnel) << c.pos;
        EXPECT_FALSE(f.video_off);
        EXPECT_EQ(f.video_speed, c.speed) << c.pos;
        // Allows a few units of rounding in the last place, unlike the exact check of the speed
        // above.
        EXPECT_FLOAT_EQ(f.param, c.param) << c.pos;
        EXPECT_EQ(f.film, c.film) << c.pos;
        EXPECT_EQ(f.feedback, c.feedback) << c.pos;
        EXPECT_EQ(f.blox, c.blox) << c.pos;
        EXPECT_EQ(f.blur, c.blur) << c.pos;
    }
    // speed and param are hundredths
    timeline_apply(0, 1360);
    EXPECT_EQ(frame_settings.video_speed, 1.5f);
    timeline_apply(0, 700);
    EXPECT_EQ(frame_settings.param, 0.01f);
}

TEST_F(Timeline, TunnelRowsPlainOrTwoLevel) {
    for (int32_t r = 0; r < scene_rows; r++) {
        timeline_apply(0, scene_table[r].position);
        // When another row wins this row's start position, the settings just applied belong to
        // that other row, so they say nothing about row r.
        if (scene_lookup(scene_table[r].position) != r) continue;
        bool plain = r >= 50 && r <= 55;
        bool two_level = (r >= 3 && r <= 5) || (r >= 45 && r <= 49) || r == 56 || r == 58 || r == 59 || r == 61;
        EXPECT_EQ(frame_settings.tunnel, plain || two_level) << "row " << r;
        if (frame_settings.tunnel) {
            // The tunnel takes param as whole hundredths: 0.1 becomes 10 and selects two levels,
            // while 0 selects the plain one.
            EXPECT_EQ((int32_t)(frame_settings.param * 100.0f) != 0, two_level) << "row " << r;
        }
    }
}

TEST_F(Timeline, RewindFiresOnTheFirstFrameOfEachSingleRow) {
    for (int32_t pos : {1101, 1102, 1103}) {
        videot[1].position = 5.0f;
        timeline_apply(100, pos);
        EXPECT_EQ(videot[1].position, 0.0f) << "first frame of " << pos;
        // Moved off zero again, so that a second rewind at the same position would show.
        videot[1].position = 5.0f;
        timeline_apply(102, pos);
        EXPECT_EQ(videot[1].position, 5.0f) << "second frame of " << pos;
    }
    // Later positions inside the same row (1120 still belongs to row 37).
    timeline_apply(104, 1120);
    videot[1].position = 5.0f;
    // The row is what counts, not the position: going from 1120 back to 1103 enters no new row, so
    // the clip keeps its 5.
    timeline_apply(106, 1103);
    EXPECT_EQ(videot[1].position, 5.0f);
}

// A reversal flips the sign of video_dir, so firing twice would undo it. After the flip at 148,
// position 150 must leave -1 alone; 502 and 516 then flip it to 1 and back.
TEST_F(Timeline, ReverseHasItsOwnMemory) {
    timeline_apply(0, 148);
    EXPECT_EQ(video_dir, -1.0f);
    timeline_apply(2, 150);
    EXPECT_EQ(video_dir, -1.0f);
    timeline_apply(4, 502);
    EXPECT_EQ(video_dir, 1.0f);
    timeline_apply(6, 516);
    EXPECT_EQ(video_dir, -1.0f);
}

TEST_F(Timeline, Position1800FiresReverseAndWarpTogether) {
    timeline_apply(500, 1799);
    // Read after 1799, so that only the flip made at 1800 is measured.
    float dir = video_dir;
    timeline_apply(600, 1800);
    EXPECT_EQ(video_dir, -dir);
    EXPECT_EQ(warp_ticks(600), 0);
    EXPECT_TRUE(frame_settings.warp);
    EXPECT_EQ(frame_settings.film, 1);
    timeline_apply(650, 1810);
    EXPECT_EQ(warp_ticks(650), 50);
    // The film runs on warped time, 50^1.7 ticks at param 0.1, and speeds
    // up: twice the ticks roll it 2^1.7 times as far.
    EXPECT_EQ(film_position(650), 40001.1602f);
    timeline_apply(700, 1812);
    // 100 warped ticks give 100^1.7, about 2511.9. Times param 0.1 and the 0.015 per tick seen on
    // row 6, that is 3.768. Floats near 40000 lie 1/256 apart, which makes it 40003.7695.
    EXPECT_EQ(film_position(700), 40003.7695f);
}

TEST_F(Timeline, BloxTimerRestartsWhenRow62Begins) {
    // Puts the timeline before row 62, so that the next call enters the row and starts the timer
    // at tick 302.
    timeline_apply(300, 1599);
    timeline_apply(302, 1600);
    EXPECT_EQ(blox_ticks(302), 0);
    timeline_apply(304, 1601);
    EXPECT_EQ(blox_ticks(304), 2);
}

TEST_F(Timeline, QuitOnlyAbove1840) {
    struct Case {
        int32_t pos;
        bool quit;
    };
    for (Case c : {Case{1839, false}, Case{1840, false}, Case{1841, true}, Case{1863, true}}) {
        timeline_apply(0, c.pos);
        EXPECT_EQ(frame_settings.quit, c.quit) << c.pos;
    }
}

TEST_F(Timeline, BlurRadiusBreathesBetween10And60) {
    EXPECT_EQ(blur_radius(0), 35);
    int32_t lo = 1000, hi = -1;
    for (int32_t t = 0; t < 2000; t++) {
        lo = std::min(lo, blur_radius(t));
        hi = std::max(hi, blur_radius(t));
    }
    // The middle is 35 and the swing 25 each way. A low point just above 10 still comes out as 10,
    // but a peak just below 60 can come out as 59.
    EXPECT_EQ(lo, 10);
    EXPECT_GE(hi, 59);  // the sine's peaks fall just short of 1
    EXPECT_LE(hi, 60);
}

TEST_F(Timeline, FilmStandsStillOnRow8AndRunsBackOnRow6) {
    timeline_apply(0, 360);  // row 8, param 0
    EXPECT_EQ(film_position(10), 40000.0f);
    EXPECT_EQ(film_position(900), 40000.0f);
    timeline_apply(0, 332);  // row 6, param -1
    EXPECT_EQ(film_position(0), 40000.0f);
    // At param -1 the film loses 0.015 per tick, so 50 ticks take off 0.75.
    EXPECT_EQ(film_position(50), 39999.25f);
    EXPECT_EQ(film_position(100), 39998.5f);
}

TEST_F(Timeline, KeysChangeOnlyTheCurrentFrame) {
    timeline_apply(0, 440);
    // Stands in for key presses. Applying the same position again must bring back the row's own 1
    // and 0, so the settings are rewritten even when the row stays the same.
    frame_settings.feedback = 3;
    frame_settings.blur = 2;
    timeline_apply(2, 440);
    EXPECT_EQ(frame_settings.feedback, 1);
    EXPECT_EQ(frame_settings.blur, 0);
}
