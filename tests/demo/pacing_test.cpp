/*
 * Checks how the command line picks a usage or version request, a screen mode and a scale, and how
 * frame times follow from a millisecond clock. The argument tests run tables of argv vectors
 * through the parsers. The pacing tests swap the real clock for a counter kept in fake_ms, so the
 * expected ticks do not hang on the machine's speed. drawn_ticks stands in for a frame loop: it
 * hands wait_for_frame the tick after the last one drawn and collects what comes back.
 */
#include "demo/frame.h"
#include "demo/pacing.h"
#include <gtest/gtest.h>
#include <vector>

// Only the four exact spellings ask for the usage or the version, anywhere on
// the line, the first one counting; the program's own name never does.
TEST(ShowRequest, HelpAndVersionOnlyByTheirSpellings) {
    struct Case {
        std::vector<const char *> argv;
        show_request asked;
    };
    const Case cases[] = {
        {{"orvalis"}, show_request_none},
        {{"orvalis", "-w"}, show_request_none},
        {{"--help"}, show_request_none},
        {{"orvalis", "--help"}, show_request_help},
        {{"orvalis", "-h"}, show_request_help},
        {{"orvalis", "--version"}, show_request_version},
        {{"orvalis", "-V"}, show_request_version},
        {{"orvalis", "-w", "--scale", "2", "-V"}, show_request_version},
        {{"orvalis", "--version", "--help"}, show_request_version},
        {{"orvalis", "-h", "-V"}, show_request_help},
        {{"orvalis", "-v"}, show_request_none},
        {{"orvalis", "-H"}, show_request_none},
        {{"orvalis", "--helpme"}, show_request_none},
        {{"orvalis", "help"}, show_request_none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(show_request_args((int)c.argv.size(), c.argv.data()), c.asked)
            << c.argv[0] << " " << (c.argv.size() > 1 ? c.argv[1] : "");
}

// A lone -w and a program name ending in a lower-case w each give full screen, and the two
// together cancel out. The -w counts only as the sole argument: an x before or after it gives 0. A
// name that is nothing but w counts too.
TEST(ScreenMode, ExactlyOneOfDashWAndNameEndingInW) {
    struct Case {
        std::vector<const char *> argv;
        int full;
    };
    const Case cases[] = {
        {{"orvalis"}, 0},
        {{"orvalis", "-w"}, 1},
        {{"orvalisw"}, 1},
        {{"orvalisw", "-w"}, 0},
        {{"orvalis", "-w", "x"}, 0},
        {{"orvalis", "x", "-w"}, 0},
        {{"orvalis", "-W"}, 0},
        {{"orvalisW"}, 0},
        {{""}, 0},
        {{"", "-w"}, 1},
        {{"./bin/w"}, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(screen_fullscreen((int)c.argv.size(), c.argv.data()), c.full)
            << c.argv[0] << " with " << c.argv.size() - 1 << " arguments";
    }
    // With no arguments at all, argv may be null, so the answer has to come without reading
    // argv[0].
    EXPECT_EQ(screen_fullscreen(0, nullptr), 0);
}

// The words left once the --scale pairs are gone decide full screen: -w --scale 3 leaves a lone -w
// and gives 1, while -w --scale 2 -w leaves two words and gives 0. Without --scale the scale is 1,
// and of two scales the last one counts.
TEST(ScreenMode, ScaleIsTakenOutBeforeTheFullScreenRule) {
    struct Case {
        std::vector<const char *> argv;
        int full;
        int32_t scale;
    };
    const Case cases[] = {
        {{"orvalis"}, 0, 1},
        {{"orvalis", "--scale", "2"}, 0, 2},
        {{"orvalis", "--scale", "1"}, 0, 1},
        {{"orvalis", "--scale", "6"}, 0, 6},
        {{"orvalis", "-w", "--scale", "3"}, 1, 3},
        {{"orvalis", "--scale", "3", "-w"}, 1, 3},
        {{"orvalisw", "--scale", "2"}, 1, 2},
        {{"orvalisw", "--scale", "2", "-w"}, 0, 2},
        {{"orvalis", "-w", "x", "--scale", "2"}, 0, 2},
        {{"orvalis", "--scale", "2", "--scale", "4"}, 0, 4},
        {{"orvalis", "-w", "--scale", "2", "-w"}, 0, 2},
    };
    for (const Case &c : cases) {
        // No case expects -1, so a field that the parser leaves unwritten fails the comparison.
        screen_mode mode{-1, -1};
        const char *bad = "unset";
        ASSERT_EQ(screen_mode_args((int)c.argv.size(), c.argv.data(), &mode, &bad), 1) << c.argv.size();
        EXPECT_EQ(mode.fullscreen, c.full) << c.argv[0] << " with " << c.argv.size() - 1 << " arguments";
        EXPECT_EQ(mode.scale, c.scale) << c.argv.size();
    }

    // A bad N is named; a missing one is nullptr.
    for (const char *n : {"0", "7", "x", "", "2x", "-1", "+2", " 2", "2.5", "100"}) {
        std::vector<const char *> argv = {"orvalis", "--scale", n};
        screen_mode mode;
        const char *bad = nullptr;
        EXPECT_EQ(screen_mode_args(3, argv.data(), &mode, &bad), 0) << n;
        // This compares addresses, not text: bad must point at the very argv element that was
        // refused.
        EXPECT_EQ(bad, n);
    }
    std::vector<const char *> argv = {"orvalis", "-w", "--scale"};
    screen_mode mode;
    // Starts non-null, so the nullptr expected below must have been written by the call.
    const char *bad = "unset";
    EXPECT_EQ(screen_mode_args(3, argv.data(), &mode, &bad), 0);
    EXPECT_EQ(bad, nullptr);
}

TEST(Pacing, TickIsWholeTwentyMillisecondSteps) {
    struct Case {
        uint32_t now, start;
        int32_t tick;
    };
    // The last two cases cross the wrap of the 32-bit clock. Unsigned, 5 - 4294967290 is 11 ms,
    // still tick 0, and 15 - 4294967290 is 21 ms, tick 1.
    const Case cases[] = {
        {1000, 1000, 0}, {1019, 1000, 0},  {1020, 1000, 1},     {1039, 1000, 1},
        {1040, 1000, 2}, {2000, 1000, 50}, {5, 4294967290u, 0}, {15, 4294967290u, 1},
    };
    for (const Case &c : cases) EXPECT_EQ(demo_tick(c.now, c.start), c.tick) << c.now;
}

// A clock that advances 1 ms per reading, plus whatever a frame "costs".
static uint32_t fake_ms;
// Each reading moves the clock on, so a loop that polls it for a later tick comes to an end.
static uint32_t fake_now() { return fake_ms++; }

static std::vector<int32_t> drawn_ticks(uint32_t frame_cost_ms, int frames) {
    std::vector<int32_t> ticks;
    fake_ms = 500;
    uint32_t start = 500;
    int32_t next_tick = 1;
    for (int i = 0; i < frames; i++) {
        int32_t tick = wait_for_frame(fake_now, start, next_tick);
        ticks.push_back(tick);
        fake_ms += frame_cost_ms;
        // Asks for the very next tick; the gap of two between quick frames comes from
        // wait_for_frame.
        next_tick = tick + 1;
    }
    return ticks;
}

TEST(Pacing, FramesAtEveryOtherTickWhenDrawingIsQuick) {
    EXPECT_EQ(drawn_ticks(0, 5), (std::vector<int32_t>{2, 4, 6, 8, 10}));
}

TEST(Pacing, SlowFramesSkipTicksWithoutCatchingUp) {
    // 100 ms per frame: the next frame comes at the first tick that is far
    // enough on, never on two consecutive ticks.
    std::vector<int32_t> t = drawn_ticks(100, 4);
    // The first frame starts at reading 540, tick 2, and leaves the clock at 541. Its 100 ms make
    // the next reading 641, which is 141 ms after the start and so tick 7 at once.
    EXPECT_EQ(t, (std::vector<int32_t>{2, 7, 12, 17}));
    for (size_t i = 1; i < t.size(); i++) EXPECT_GE(t[i] - t[i - 1], 2);
}

TEST(Pacing, WaitPointsCurbufAtBuf) {
    // Starts on the other buffer, so the check passes only if the wait itself moves curbuf.
    curbuf = buf2;
    fake_ms = 0;
    wait_for_frame(fake_now, 0, 1);
    EXPECT_EQ(curbuf, buf);
}
