// The music driver: how the audio callback cuts buffers into ticks, the
// published position, trigger counters and the synchronisation toolkit.
#include "music/driver.h"
#include "music/player.h"
#include "sound/devices.h"
#include "sound/mixer.h"
#include "sound/slots.h"
#include "tests/music/songfix.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
// Runs the driver without a sound device and checks when ticks happen and what they change.
// start_driver loads a built module and hooks record_tick into the driver, which notes mix_done,
// the frame reached in the current buffer, at each tick. Tests then move time on through
// mix_newhand, mzx_catchup or mzx_tick, according to what they look at, and compare tick_frames or
// the driver's globals. Those globals outlive a test, so each start has to come before the values
// a test sets by hand.
std::vector<int> tick_frames;
void record_tick() { tick_frames.push_back(mix_done); }

// A silent song on the mixer, the driver in the given mode at 41 ticks/s.
void start_driver(int mode, const mb_module &m) {
    mzx_init_offline(mode == 2 ? 44100 : 22050);
    mzx_setrate(41);
    std::vector<uint8_t> built = mb_build(m);
    std::vector<uint8_t> &img = fix_image();
    // The image has to outlive this function because the loader keeps pointers into it, so it goes
    // into the fixture's storage and not into a local.
    img = pt_guardedcopy(built.data(), (uint32_t)built.size());
    ASSERT_EQ(mzx_get(img.data()), 1);
    mzx_tickhook = record_tick;
    // Drops what earlier tests or cases recorded, so a test sees only its own ticks.
    tick_frames.clear();
}

struct Driver : ::testing::Test {
    // Without this the hook would go on recording in tests that never asked for it.
    void TearDown() override { mzx_tickhook = nullptr; }
};
}  // namespace

TEST_F(Driver, BuffersAreCutIntoTicksWithTheRemainderCarried) {
    struct Buffer {
        int bytes;
        std::vector<int> ticks;
        int remainder;
    };
    struct Case {
        int mode;
        std::vector<Buffer> buffers;
    };
    const Case cases[] = {
        // 44100 Hz: T = 1075 frames.
        {2, {{4096, {0, 1075}, 102}, {4096, {102, 1177}, 204}, {4096, {204, 1279}, 306}}},
        // 22050 Hz: T = 537, one byte per frame.
        {1, {{2048, {0, 537, 1074, 1611}, 100}, {2048, {100, 637, 1174, 1711}, 200}}},
        // A buffer of exactly 2T: the third tick runs at its very end.
        {2, {{4300, {0, 1075, 2150}, 1075}, {4300, {1075, 2150}, 1075}}},
    };
    std::vector<uint8_t> out(8192);
    for (const Case &c : cases) {
        // A fresh start per case sets the remainder to 0, so the first tick falls on frame 0. The
        // buffers within a case follow each other without a restart, which is what carries the
        // remainder.
        start_driver(c.mode, fix_module({{0, "C-2 01 000"}}));
        for (const Buffer &b : c.buffers) {
            tick_frames.clear();
            mix_newhand(nullptr, out.data(), b.bytes);
            EXPECT_EQ(tick_frames, b.ticks) << "mode " << c.mode;
            // The remainder is the frames left until the next tick. In mode 2, 4096 bytes are 2048
            // frames: ticks fall at 0 and 1075, the next is due at 2150, and 2150 - 2048 = 102 is
            // where the second buffer has its first tick.
            EXPECT_EQ(mix_remainder, b.remainder) << "mode " << c.mode;
        }
    }
}

TEST_F(Driver, SilentModeCallbackDoesNothing) {
    start_driver(2, fix_module({}));
    mzx_startclock(41, 0);
    mzx_catchup(0);
    mzx_catchup(1000);
    EXPECT_TRUE(tick_frames.empty()) << "the timer ran ticks beside the audio callback";
    // From here the roles are swapped: in mode 0 the timer owns the ticks, and the audio callback
    // must run none.
    mzx_mode = 0;
    std::vector<uint8_t> out(4096, 0x55);
    mix_newhand(nullptr, out.data(), 4096);
    EXPECT_TRUE(tick_frames.empty());
    // The fill pattern survives, so the callback does not even write silence.
    EXPECT_EQ(out[0], 0x55);
}

TEST_F(Driver, SilentModeRunsTheTicksTheElapsedTimeCallsFor) {
    // The timer first fires `first` ms after mzx_start, at time `start`,
    // then every `step` ms up to `end` ms after that; after each call
    // exactly elapsed x 41 / 1000 ticks have run, counted from that first
    // call, whenever it came.
    struct Case {
        const char *what;
        uint32_t first, start, step, end;
    };
    const Case cases[] = {
        {"every millisecond", 0, 5000, 1, 3000},
        {"the asked-for 24 ms", 24, 5000, 24, 10008},
        {"SDL's 30 ms grain", 30, 5000, 30, 10020},
        {"a timer 2.5 s late", 30, 5000, 2500, 10000},
        {"one call after the whole song", 30, 5000, 179000, 179000},
        {"a timer thread slow to start", 1500, 5000, 30, 3000},
        {"the clock wrapping", 30, 0xfffff000u, 30, 10020},
    };
    for (const Case &c : cases) {
        start_driver(2, fix_module({}));
        mzx_mode = 0;
        mzx_startclock(41, c.start - c.first);
        // The first call only fixes the time from which ticks are counted, so however late it
        // comes, it runs none.
        mzx_catchup(c.start);
        ASSERT_TRUE(tick_frames.empty()) << c.what;
        for (uint32_t t = c.step; t <= c.end; t += c.step) {
            mzx_catchup(c.start + t);
            // The total is rounded down, not each step. With 24 ms steps, 10008 ms take 417 calls
            // but give 10008 x 41 / 1000 = 410 ticks, so one tick per call would run ahead. In the
            // wrapping case the time passes zero 4096 ms after the start, and the count must go on
            // unbroken.
            ASSERT_EQ(tick_frames.size(), (size_t)t * 41 / 1000) << c.what << ", at " << t << " ms";
        }
    }
}

TEST_F(Driver, PositionBeforeAndAfterTicks) {
    mb_module m = fix_module({});
    m.songlen = 4;
    m.order = {0, 0, 0, 0};
    start_driver(2, m);
    // A loaded song that has not had its first tick reports -37, which no order and row can give.
    EXPECT_EQ(mzx_position(), -37);
    mzx_tick();
    EXPECT_EQ(mzx_position(), 0);
    // Order 3, row 5: 3 x 64 + 5 rows of 6 ticks after the first.
    for (int i = 0; i < (3 * 64 + 5) * 6; i++) mzx_tick();
    EXPECT_EQ(mzx_position(), 305);

    mb_module bad = fix_module({});
    bad.tag = "XXXX";
    std::vector<uint8_t> img = mb_build(bad);
    EXPECT_EQ(mzx_get(img.data()), 0);
    // The failed load also takes away the position of the song before it, which stood at 305.
    EXPECT_EQ(mzx_position(), 0);
}

TEST_F(Driver, PositionJumpShowsForTheRestOfItsRow) {
    mb_module m;
    m.songlen = 6;
    m.order = {0, 0, 1, 0, 0, 0};
    m.samples[1].words = 16;
    m.patterns = {{}, {{20, "--- 00 B05"}}};
    start_driver(2, m);
    for (int i = 0; i < (2 * 64 + 20) * 6 + 1; i++) mzx_tick();
    // The loop ends on the first tick of order 2, row 20, where B05 acts. The position then reads
    // as the row just before the target, order 4, row 63: 4 x 100 + 63 = 463. The next row is
    // order 5, row 0.
    EXPECT_EQ(mzx_position(), 463);
    for (int i = 0; i < 5; i++) mzx_tick();
    EXPECT_EQ(mzx_position(), 463);
    mzx_tick();
    EXPECT_EQ(mzx_position(), 500);
}

TEST_F(Driver, TriggerCountersCountTicksSinceANoteOnTheSample) {
    mb_module m = fix_module({{0, "C-2 03 000 | C-2 04 310"}});
    m.samples[3].words = 16;
    m.samples[4].words = 16;
    start_driver(2, m);
    // One below a round number, so a single tick without a note shows as 1000000.
    for (int i = 0; i < 32; i++) mzx_trigcount[i] = 999999;
    mzx_tick();
    EXPECT_EQ(mzx_trigcount[3], 0);
    EXPECT_EQ(mzx_trigcount[4], 1000000);  // tone portamento starts no note
    EXPECT_EQ(mzx_trigcount[5], 1000000);
    for (int i = 0; i < 5; i++) mzx_tick();
    EXPECT_EQ(mzx_trigcount[3], 5);
}

TEST_F(Driver, CallbackRegistryHands1024HandlesThenZero) {
    // Count and next handle are set together, since the loop expects handles to start at 1 in an
    // empty registry.
    mzx_cbcount = 0;
    mzx_nexthandle = 1;
    for (int i = 1; i <= 1024; i++) ASSERT_EQ(mzx_addcallback(nullptr), i);
    EXPECT_EQ(mzx_addcallback(nullptr), 0);
    EXPECT_EQ(cbhandles[1023], 1024);
    // Empties the full registry again, so that later tests can add callbacks.
    mzx_cbcount = 0;
}

TEST_F(Driver, InRangeAndVolume) {
    struct Case {
        int32_t v, lo, hi, want;
    };
    // The first case accepts 5 although it lies above -1: an upper bound of -1 does not act as an
    // ordinary limit. The others include both ends of the range and a negative lower bound.
    for (Case c : {Case{5, 0, -1, 1}, Case{5, 6, 10, 0}, Case{10, 6, 10, 1}, Case{6, 6, 10, 1}, Case{11, 6, 10, 0},
                   Case{-3, -5, 0, 1}})
        EXPECT_EQ(mzx_inrange(c.v, c.lo, c.hi), c.want) << c.v << " " << c.lo << " " << c.hi;
    sd_ns_init();
    mzx_volume(0.5);
    // Half of 63 is 31.5, and the result is the lower whole number.
    EXPECT_EQ(mix_mainvolume, 31);
    mzx_volume(1.0);
    EXPECT_EQ(mix_mainvolume, 63);
}

TEST_F(Driver, SyncMatchTestsEveryChannelOfTheCurrentRow) {
    mb_module m = fix_module({{0, "C-2 01 000 | --- 00 C20"}, {1, "--- 00 000"}});
    start_driver(2, m);
    mzx_tick();
    mzx_sync any = {-1, -1, -1, -1, 0, 0, -1, -1, -1, -1, -1, -1, 1, -1, -1, -1, -1};
    EXPECT_EQ(mzx_syncmatch(&any), 1);
    mzx_sync volume_cmd = any;
    volume_cmd.effect_lo = volume_cmd.effect_hi = 12;
    volume_cmd.param_lo = volume_cmd.param_hi = 0x20;
    EXPECT_EQ(mzx_syncmatch(&volume_cmd), 1);
    // Only the second cell, channel 1, holds C20. Limited to channel 0, the same effect and
    // parameter find nothing.
    volume_cmd.channel_lo = volume_cmd.channel_hi = 0;
    EXPECT_EQ(mzx_syncmatch(&volume_cmd), 0);
    mzx_sync even_rows = any;
    even_rows.row_modulus = 2;
    // Asks for row 1 in a cycle of two, so row 0 fails and the row reached six ticks later
    // matches.
    even_rows.row_lo = even_rows.row_hi = 1;
    EXPECT_EQ(mzx_syncmatch(&even_rows), 0);
    for (int i = 0; i < 6; i++) mzx_tick();
    EXPECT_EQ(mzx_syncmatch(&even_rows), 1);
}

// The offline start sets up what the SDL device would, whatever a previous
// render left behind: the mode of the rate, the mixer at that rate, the
// main volume, no callbacks, no buffer begun and no tick owed.
TEST_F(Driver, OfflineStartIsTheSdlStartWithoutAStream) {
    struct Case {
        int rate, mode;
    };
    // 48000 has no mode of its own: it runs as mode 2, yet the mixer keeps the exact rate.
    const Case cases[] = {{44100, 2}, {22050, 1}, {48000, 2}};
    for (const Case &c : cases) {
        mzx_mode = 0;
        mzx_cbcount = 5;
        // None of these leftovers equals the value expected after the start, so a field the start
        // forgot would show.
        mix_done = mix_remainder = 7;
        mix_mainvolume = 10;
        ASSERT_EQ(mzx_init_offline(c.rate), 1);
        EXPECT_EQ(mzx_mode, c.mode) << c.rate;
        EXPECT_EQ(mix_rate, c.rate) << c.rate << ": sd_init ran";
        EXPECT_EQ(mix_mainvolume, 64) << c.rate;
        EXPECT_EQ(mzx_cbcount, 0) << c.rate;
        EXPECT_EQ(mix_done, 0) << c.rate;
        EXPECT_EQ(mix_remainder, 0) << c.rate;
        EXPECT_STREQ(sd_devicename, "offline mixer");
    }
}

TEST_F(Driver, ResetGivesBackTheStartUpState) {
    start_driver(2, fix_module({{0, "C-2 01 000"}}));
    std::vector<uint8_t> out(4096);
    mix_newhand(nullptr, out.data(), 4096);
    mzx_addcallback(record_tick);
    // These two checks make sure there is something to reset: the buffer left 102 frames owed, and
    // the note on sample 1 restarted its counter.
    ASSERT_NE(mix_remainder, 0);
    ASSERT_NE(mzx_trigcount[1], 999999);
    mzx_reset();
    EXPECT_EQ(mzx_mode, 0);
    EXPECT_STREQ(mzx_soundmode, "2");
    EXPECT_EQ(mix_done, 0);
    EXPECT_EQ(mix_remainder, 0);
    // Zero and not -37, so after a reset the driver no longer counts a song as loaded.
    EXPECT_EQ(mzx_position(), 0);
    EXPECT_EQ(mzx_tickhook, nullptr);
    EXPECT_EQ(mzx_cbcount, 0);
    EXPECT_EQ(mzx_nexthandle, 1);
    for (int32_t c : mzx_trigcount) EXPECT_EQ(c, 999999);
}
