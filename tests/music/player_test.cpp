// The pattern player: reset, tick and row sequencing, tick-0 sample and
// note work.
#include "music/periods.h"
#include "tests/music/songfix.h"
#include <gtest/gtest.h>

// Position -1, row 63 and tick count 5 at speed 6 put the player one tick before a row change that
// also wraps the pattern. The first pt_play therefore lands on position 0, row 0, tick 0 without a
// special case in the caller.
TEST(Player, InitValuesAndFilledWaveforms) {
    ASSERT_EQ(fix_load(fix_module({})), 1);
    EXPECT_EQ(pt_songpos, -1);
    EXPECT_EQ(pt_rowcount, 63);
    EXPECT_EQ(pt_firstline, 0);
    EXPECT_EQ(pt_vbtempo, 6);
    EXPECT_EQ(pt_bpmtempo, 125);
    EXPECT_EQ(pt_vbcount, 5);
    EXPECT_EQ(pt_vibratotable, pt_sinetable);
    EXPECT_EQ(pt_tremolotable, pt_sinetable);
    for (int i = 0; i < 64; i++) {
        // The ramp falls by 8 per entry, from 255 at entry 0 through -1 at entry 32 to -249 at
        // entry 63.
        EXPECT_EQ(pt_ramptable[i], 255 - 8 * i);
        EXPECT_GE(pt_randtable[i], -256);
        EXPECT_LE(pt_randtable[i], 254);
    }
}

TEST(Player, FirstTicksStartRowZeroAtOnceThenEverySixthTick) {
    mb_module m = fix_module({{0, "C-2 01 000"}, {1, "D-2 01 000"}});
    ASSERT_EQ(fix_load(m), 1);
    // Pan 112 is the default pan 7 times 16; channels whose default is 9 get 144. The later ticks
    // of the row still select each channel but send nothing else.
    EXPECT_EQ(fix_tick(-1), "sel 0, vol 40, pan 112, smp 1, per 856, ofs 0, sel 1, sel 2, sel 3");
    EXPECT_EQ(pt_songpos, 0);
    EXPECT_EQ(pt_rowcount, 0);
    EXPECT_EQ(pt_vbcount, 0);
    for (int t = 1; t <= 5; t++) {
        EXPECT_EQ(fix_tick(-1), "sel 0, sel 1, sel 2, sel 3");
        EXPECT_EQ(pt_vbcount, t);
        EXPECT_EQ(pt_rowcount, 0);
    }
    EXPECT_EQ(fix_tick(-1), "sel 0, vol 40, pan 112, smp 1, per 762, ofs 0, sel 1, sel 2, sel 3");
    EXPECT_EQ(pt_rowcount, 1);
}

TEST(Player, RowsAlternateBetweenFiveAndSevenTicks) {
    ASSERT_EQ(fix_load(fix_module({{0, "--- 00 F05"}, {1, "--- 00 F07"}, {2, "--- 00 F05"}, {3, "--- 00 F07"}})), 1);
    std::vector<int> rows, want;
    // F05 and F07 already count for the row they stand on, so the expected list is five 0s, seven
    // 1s, five 2s and seven 3s. The single 4 after them proves that row 3 ended after its seventh
    // tick.
    for (int r = 0; r < 4; r++) want.insert(want.end(), r % 2 ? 7 : 5, r);
    want.push_back(4);
    for (size_t t = 0; t < want.size(); t++) {
        pt_play();
        rows.push_back(pt_rowcount);
    }
    EXPECT_EQ(rows, want);
}

// Speed 1 makes every tick a row: (order position, row) after each tick.
static std::vector<std::pair<int, int>> positions(const mb_module &m, int n) {
    // The helper does not set the speed itself, so the song must hold F01 in the first row it
    // plays. Index i of the result is then the i-th row played, and the second order entry starts
    // at index 64.
    std::vector<std::pair<int, int>> out;
    fix_load(m);
    for (int t = 0; t < n; t++) {
        pt_play();
        out.push_back({pt_songpos, fix_playedrow()});
    }
    return out;
}

TEST(Player, SongEndContinuesAtTheRestartPosition) {
    mb_module m;
    m.songlen = 2;
    m.restart = 1;
    m.order = {0, 1};
    m.patterns = {{{0, "--- 00 F01"}}, {}};
    auto seq = positions(m, 130);
    EXPECT_EQ(seq[63], std::make_pair(0, 63));
    EXPECT_EQ(seq[64], std::make_pair(1, 0));
    EXPECT_EQ(seq[127], std::make_pair(1, 63));
    EXPECT_EQ(seq[128], std::make_pair(1, 0));

    // A break in the last order entry starts the restart position at the
    // break's row.
    m.patterns[1][10] = "--- 00 D05";
    // Index 74 is 64 rows of the first entry plus row 10 of the second. The break there leaves the
    // last entry, so the position goes to restart 1 and the row to 5.
    seq = positions(m, 76);
    EXPECT_EQ(seq[74], std::make_pair(1, 10));
    EXPECT_EQ(seq[75], std::make_pair(1, 5));
}

TEST(Player, SongLengthZeroPlaysTheRestartPosition) {
    mb_module m;
    m.songlen = 0;
    m.restart = 2;
    m.order = {0, 1, 2};
    // Patterns 0 and 2 both set speed 1, so a start at the wrong position would show up as a wrong
    // position and not as a wrong speed.
    m.patterns = {{{0, "--- 00 F01"}}, {}, {{0, "--- 00 F01"}}};
    auto seq = positions(m, 66);
    EXPECT_EQ(seq[0], std::make_pair(2, 0));
    EXPECT_EQ(pt_curpattern, 2);
    EXPECT_EQ(seq[64], std::make_pair(2, 0));
}

TEST(Player, SampleWithoutNoteResetsVolumeAndPanWithoutRestarting) {
    auto t = fix_ticks(fix_module({{0, "C-2 01 C10"}, {1, "--- 00 880"}, {2, "--- 01 000"}}), 13);
    // C10 is hexadecimal, hence volume 16, and it is sent after the note has started.
    EXPECT_EQ(t[0], "pan 112, smp 1, per 856, ofs 0, vol 16") << "C holds the sample's volume back";
    EXPECT_EQ(t[6], "pan 128");
    // The missing period and offset show that the sample was not started again.
    EXPECT_EQ(t[12], "vol 40, pan 112, smp 1");
    EXPECT_EQ(pt_curvol[0], 40);
    EXPECT_EQ(pt_pan[0], 112);
}

TEST(Player, NoteWithoutSampleUsesTheChannelsSampleFinetune) {
    mb_module m = fix_module({{0, "C-2 00 000 | --- 02 000"}, {1, "--- 00 000 | C-2 00 000"}});
    m.samples[2] = mb_smp(4, 20, 5);
    ASSERT_EQ(fix_load(m), 1);
    pt_play();
    EXPECT_EQ(rec_take(0), "per 856, ofs 0") << "never had a sample: finetune row 0";
    // Six more ticks reach tick 0 of row 1. The text expected next has no trace of the sample load
    // in row 0, so the rec_take(0) above must have emptied the log for all channels.
    for (int t = 0; t < 6; t++) pt_play();
    // Sample 2 has finetune 5, and C-2 in finetune row 5 is 826 instead of 856.
    EXPECT_EQ(rec_take(1), "per 826, ofs 0");
    EXPECT_EQ(pt_curfine[1], 5);
}

TEST(Player, NoteUnderTonePortamentoOnlySetsTheTarget) {
    for (const char *cell : {"G-2 01 300", "G-2 01 500"}) {
        auto t = fix_ticks(fix_module({{0, "C-2 01 000"}, {1, cell}}), 7);
        EXPECT_EQ(t[6], "vol 40, pan 112, smp 1") << cell;
        // 570 is the period of G-2, while the current period and note stay at C-2, since tick 0
        // does not slide yet.
        EXPECT_EQ(pt_curtarget[0], 570);
        EXPECT_EQ(pt_curperiod[0], 856);
        EXPECT_EQ(pt_curnote[0], 24);
    }
}

TEST(Player, NoteWithSampleOffsetStartsAtTheOffset) {
    auto t = fix_ticks(fix_module({{0, "G-2 01 910"}}), 1);
    // The offset parameter counts in units of 256 bytes: hexadecimal 10 is 16, and 16 * 256 =
    // 4096.
    EXPECT_EQ(t[0], "vol 40, pan 112, smp 1, per 570, ofs 4096");
    EXPECT_EQ(pt_curnote[0], 31);
}

TEST(Player, PatternDelayHoldsTheRowWithSilentTicks) {
    mb_module m = fix_module({{0, "--- 00 EE2 | C-2 01 A01"}, {1, "--- 00 000 | D-2 01 000"}});
    ASSERT_EQ(fix_load(m), 1);
    // EE2 on channel 0 repeats the row twice for every channel, making 3 * 6 = 18 ticks, and the
    // nineteenth starts row 1. The slide on channel 1 goes on through the repeats from 39 down to
    // 25, because v is not set back between rounds.
    std::vector<std::string> got, want;
    for (int t = 0; t < 19; t++) {
        pt_play();
        got.push_back(rec_take(1));
    }
    want.push_back("vol 40, pan 144, smp 1, per 856, ofs 0");
    for (int round = 0, v = 39; round < 3; round++) {
        if (round) want.push_back("(no call)");
        for (int k = 0; k < 5; k++) want.push_back("vol " + std::to_string(v--));
    }
    want.push_back("vol 40, pan 144, smp 1, per 762, ofs 0");
    // The holding ticks call no slot at all, not even sel.
    fix_load(m);
    // The first pass saw channel 1 alone, where a tick that only selects channels looks as empty
    // as one with no calls. This second pass reads the whole log to tell the two apart.
    for (int t = 0; t < 19; t++) {
        pt_play();
        std::string all = rec_take();
        if (all.empty()) got[t] = "(no call)";
    }
    EXPECT_EQ(got, want);
}

TEST(Player, SpeedZeroRepeatsTheRowsTickZeroWork) {
    auto t = fix_ticks(fix_module({{0, "C-2 01 F00"}, {1, "D-2 01 000"}}), 4);
    // With speed 0 each tick is a tick 0 of the same row, so the note starts again every time and
    // D-2 in row 1 is never reached.
    for (auto &s : t) EXPECT_EQ(s, "vol 40, pan 112, smp 1, per 856, ofs 0");
    EXPECT_EQ(pt_songpos, 0);
    EXPECT_EQ(pt_rowcount, 0);
}

TEST(Player, OnlyTheSongsChannelsAreTouched) {
    mb_module m = fix_module({{0, "C-2 01 000 | C-2 01 000"}});
    m.tag = "2CHN";
    m.channels = 2;
    ASSERT_EQ(fix_load(m), 1);
    EXPECT_EQ(fix_tick(-1),
              "sel 0, vol 40, pan 112, smp 1, per 856, ofs 0, sel 1, vol 40, pan 144, smp 1, per 856, ofs 0");
    // The log ends with channel 1, so not even a select goes to channels 2 and 3.
    EXPECT_EQ(fix_tick(-1), "sel 0, sel 1");
}

TEST(Player, DefaultPansRepeatEveryFourChannels) {
    mb_module m =
        fix_module({{0, "--- 01 000|--- 01 000|--- 01 000|--- 01 000|--- 01 000|--- 01 000|--- 01 000|--- 01 000"}});
    m.tag = "8CHN";
    m.channels = 8;
    ASSERT_EQ(fix_load(m), 1);
    pt_play();
    // The order is 112, 144, 144, 112 and then the same again. A sample number without a note is
    // enough to send the default pan.
    for (int c = 0; c < 8; c++) EXPECT_EQ(pt_pan[c], c % 4 == 0 || c % 4 == 3 ? 112 : 144) << c;
}

TEST(Player, ResetGivesBackTheStartUpState) {
    // A row that changes what pt_init leaves alone: the default pan (E8),
    // glissando (E3), the pan (8xx), and the ProTracker setting.
    ASSERT_EQ(fix_ticks(fix_module({{0, "C-2 01 E8F"}, {1, "C-2 01 E31"}, {2, "C-2 01 840"}}), 20).size(), 20u);
    pt_protracker = 1;
    // These two checks make sure the song really changed the state; otherwise the checks after
    // pt_reset could pass without it having done anything.
    ASSERT_EQ(pt_defaultpan[0], 15);
    ASSERT_EQ(pt_glissando[0], 1);
    pt_reset();
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(pt_defaultpan[i], (i & 3) == 0 || (i & 3) == 3 ? 7 : 9) << i;
        EXPECT_EQ(pt_glissando[i], 0) << i;
        EXPECT_EQ(pt_pan[i], 0) << i;
        EXPECT_EQ(pt_cursample[i], 0) << i;
        EXPECT_EQ(pt_curperiod[i], 0) << i;
    }
    EXPECT_EQ(pt_protracker, 0);
    // Reset leaves position and row at 0, unlike the -1 and 63 that a loaded song starts from.
    EXPECT_EQ(pt_songpos, 0);
    EXPECT_EQ(pt_rowcount, 0);
    EXPECT_EQ(pt_lineptr, nullptr);
    EXPECT_EQ(pt_vibratotable, pt_sinetable);
}
