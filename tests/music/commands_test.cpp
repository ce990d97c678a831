// One case per pattern command: the slot calls of voice 0 at each tick.
#include "music/periods.h"
#include "tests/music/songfix.h"
#include <gtest/gtest.h>

// Sample 1's own volume and pan. A cell with command C or 8 leaves out the volume or pan call, so
// those tests spell out the whole tick.
static const std::string start = "vol 40, pan 112, smp 1, ";  // sample 1 named in the cell

// The semitones added go by the tick modulo 3: 0, 3, then 7. Tick 0 sends the period twice, once
// for the note and once for the arpeggio.
TEST(Commands, Arpeggio037CyclesThreeNotes) {
    EXPECT_EQ(fix_ticks(fix_module({{0, "C-2 01 037"}}), 6),
              (fix_log{start + "per 856, ofs 0, per 856", "per 720", "per 570", "per 856", "per 720", "per 570"}));
}

// Notes above the table's end read its last entry, in every finetune row.
TEST(Commands, ArpeggioPastTheTopReadsTheLastEntry) {
    for (int fine : {0, 15}) {
        mb_module m = fix_module({{0, "B-6 01 0FF"}});
        m.samples[1].finetune = fine;
        auto t = fix_ticks(m, 3);
        EXPECT_EQ(t[1], "per 28") << fine;
        EXPECT_EQ(t[2], "per 28") << fine;
    }
}

// Slides by 64 from tick 1 on: 60 - 64 is held at 27, 3600 + 64 at 3628. The bound is that of the
// whole table, not of finetune 9, whose C-0 is 3600.
TEST(Commands, PortamentoStopsAtTheTableExtremes) {
    EXPECT_EQ(fix_ticks(fix_module({{0, "A#5 01 140"}}), 3), (fix_log{start + "per 60, ofs 0", "per 27", "per 27"}));
    mb_module m = fix_module({{0, "C-0 01 240"}});
    m.samples[1].finetune = 9;
    EXPECT_EQ(fix_ticks(m, 3), (fix_log{start + "per 3600, ofs 0", "per 3628", "per 3628"}));
}

// A note beside command 3 is only a target, so tick 0 sends nothing. Hex 10 moves 16 a tick, 856
// to 808 in three steps; later ticks resend the target.
TEST(Commands, TonePortamentoSlidesToTheTarget) {
    auto t = fix_ticks(fix_module({{0, "C-2 01 000"}, {1, "C#2 00 310"}, {2, "C-2 00 300"}}), 18);
    EXPECT_EQ(fix_log(t.begin() + 6, t.end()),
              (fix_log{"", "per 840", "per 824", "per 808", "per 808", "per 808",     // row 1
                       "", "per 824", "per 840", "per 856", "per 856", "per 856"}));  // row 2, kept speed
}

TEST(Commands, GlissandoSendsTheNoteAtOrBelowTheSlide) {
    ASSERT_EQ(fix_load(fix_module({{0, "C-2 01 E31"}, {1, "C#2 00 310"}})), 1);
    for (int t = 0; t < 7; t++) fix_tick();
    std::vector<std::pair<std::string, int>> got;
    for (int t = 0; t < 4; t++) {
        std::string calls = fix_tick();
        got.push_back({calls, pt_curperiod[0]});
    }
    // The slide keeps its exact period and only the one sent is rounded: 840 and 824 lie between
    // C#2 (808) and C-2 (856) and go out as 856.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                       {"per 856", 840}, {"per 856", 824}, {"per 808", 808}, {"per 808", 808}}));
}

// Glissando is still on from E31, yet command 5 sends the raw 808 + 16 = 824, where command 3
// would send 856. The slide speed is kept from row 1.
TEST(Commands, TonePortamentoWithVolumeSlideNeverGlides) {
    auto t = fix_ticks(fix_module({{0, "C-2 01 E31"}, {1, "C#2 00 310"}, {2, "C-2 00 502"}}), 15);
    EXPECT_EQ(t[13], "per 824, vol 38");
    EXPECT_EQ(t[14], "per 840, vol 36");
}

// The position moves 8 entries on each tick but a row's first, so row 1 goes on at entry 40 and
// wraps after 56. Only the period sent swings; pt_curperiod stays at the note.
TEST(Commands, VibratoDepth15AddsAndSubtracts30AtThePeaks) {
    auto t = fix_ticks(fix_module({{0, "C-2 01 48F"}, {1, "--- 00 400"}, {2, "C-2 01 400"}}), 14);
    EXPECT_EQ(fix_log(t.begin() + 1, t.begin() + 12),
              (fix_log{"per 856", "per 877", "per 886", "per 877", "per 856",  // entries 0..32
                       "", "per 835", "per 826", "per 835", "per 856", "per 877"}));
    EXPECT_EQ(pt_curperiod[0], 856);
    EXPECT_EQ(t[13], "per 886") << "a new note keeps the vibrato position (entry 16)";
}

// Only the volume sent swings, so pt_curvol stays 60; entry 48 sends 60 - 28 = 32.
TEST(Commands, TremoloDepth7OnVolume60IsLimitedTo0And64) {
    mb_module m = fix_module({{0, "C-2 01 787"}, {1, "--- 00 700"}});
    m.samples[1].volume = 60;
    auto t = fix_ticks(m, 12);
    EXPECT_EQ(fix_log(t.begin() + 1, t.end()),
              (fix_log{"vol 60", "vol 64", "vol 64", "vol 64", "vol 60",  // entry 16 gives 60 + 28
                       "", "vol 41", "vol 32", "vol 41", "vol 60", "vol 64"}));
    EXPECT_EQ(pt_curvol[0], 60);
}

// With both nibbles set the upper one wins, so A12 raises 62 by 1 a tick. A02 takes 5 to 3 and 1,
// then stops at 0.
TEST(Commands, VolumeSlideUsesOneNibbleAndStaysWithin0And64) {
    struct Case {
        const char *cell;
        int volume;
        fix_log later;
    } cases[] = {
        {"C-2 01 A12", 62, {"vol 63", "vol 64", "vol 64"}},
        {"C-2 01 A02", 5, {"vol 3", "vol 1", "vol 0"}},
    };
    for (auto &c : cases) {
        mb_module m = fix_module({{0, c.cell}});
        m.samples[1].volume = c.volume;
        auto t = fix_ticks(m, 4);
        EXPECT_EQ(fix_log(t.begin() + 1, t.end()), c.later) << c.cell;
    }
}

// Hex 50 is 80 and is sent as it stands. The slide's first step, at tick 1 of the next row, makes
// 81 and cuts it to 64.
TEST(Commands, SetVolumeIsNotLimitedUntilASlide) {
    auto t = fix_ticks(fix_module({{0, "C-2 01 C50"}, {1, "--- 00 A10"}}), 8);
    EXPECT_EQ(t[0], "pan 112, smp 1, per 856, ofs 0, vol 80");
    EXPECT_EQ(t[7], "vol 64");
}

TEST(Commands, FineSlidesMoveByOneWithinTheLimits) {
    // F01 gives each row a single tick, so each log entry is one row. E1F moves by 1, not 15, and
    // at the limit of 27 E11 sends nothing.
    auto t = fix_ticks(fix_module({{0, "B-6 01 F01"}, {1, "--- 00 E1F"}, {2, "--- 00 E11"}}), 3);
    EXPECT_EQ(t, (fix_log{start + "per 28, ofs 0", "per 27", ""}));

    // Speed 2 is needed because the ordinary slide 101 acts only from tick 1 on. It moves the
    // period off the limit of 3628 so that E2F has room to go back.
    mb_module m = fix_module({{0, "C-0 01 F02"}, {1, "--- 00 101"}, {2, "--- 00 E2F"}, {3, "--- 00 E21"}});
    m.samples[1].finetune = 8;
    t = fix_ticks(m, 7);
    EXPECT_EQ(t, (fix_log{start + "per 3628, ofs 0", "", "", "per 3627", "per 3628", "", ""}));

    m = fix_module({{0, "C-2 01 F01"}, {1, "--- 00 EA1"}, {2, "--- 00 EBF"}, {3, "--- 00 EAF"}});
    m.samples[1].volume = 64;
    t = fix_ticks(m, 4);
    EXPECT_EQ(fix_log(t.begin() + 1, t.end()), (fix_log{"", "vol 63", "vol 64"}));

    m.samples[1].volume = 0;
    m.patterns[0] = {{0, "C-2 01 F01"}, {1, "--- 00 EB1"}, {2, "--- 00 EAF"}};
    t = fix_ticks(m, 3);
    EXPECT_EQ(fix_log(t.begin() + 1, t.end()), (fix_log{"", "vol 1"}));
}

// Ticks (of six) at which EC cuts and ED starts the note.
TEST(Commands, NoteCutAndNoteDelayTiming) {
    // A y past the end of the row acts on its last tick, so 9 means tick 5. With y 0 the cut never
    // comes and the delayed note never starts.
    struct Case {
        int y, tick;
    } cases[] = {{3, 3}, {5, 5}, {9, 5}, {0, -1}, {1, 1}};
    for (auto c : cases) {
        std::string y = std::to_string(c.y);
        auto cut = fix_ticks(fix_module({{0, "C-2 01 EC" + y}}), 6);
        // A cut silences the voice but keeps the stored volume. Read this before the next
        // fix_ticks, which plays another module.
        EXPECT_EQ(pt_curvol[0], 40);
        auto delay = fix_ticks(fix_module({{0, "C-2 01 ED" + y}}), 6);
        EXPECT_EQ(cut[0], start + "per 856, ofs 0");
        EXPECT_EQ(delay[0], "vol 40, pan 112, smp 1") << "the note waits";
        for (int t = 1; t < 6; t++) {
            EXPECT_EQ(cut[t], t == c.tick ? "vol 0" : "") << "EC" << y << " tick " << t;
            EXPECT_EQ(delay[t], t == c.tick ? "vol 40, per 856, ofs 0" : "") << "ED" << y << " tick " << t;
        }
        // Note 24 is C-2, two octaves of 12 above C-0.
        EXPECT_EQ(pt_curnote[0], c.tick > 0 ? 24 : 0);
    }
}

// Tick 3 is the only multiple of 3 after tick 0 in a row of six.
TEST(Commands, RetriggerRestartsEveryYTicksOnlyWithANote) {
    auto t = fix_ticks(fix_module({{0, "C-2 01 E93"}}), 6);
    EXPECT_EQ(t, (fix_log{start + "per 856, ofs 0", "", "", "vol 40, per 856, ofs 0", "", ""}));
    t = fix_ticks(fix_module({{0, "--- 01 E93"}}), 6);
    EXPECT_EQ(t, (fix_log{"vol 40, pan 112, smp 1", "", "", "", "", ""}));
}

TEST(Commands, PatternLoopPlaysRowsEightToFifteenThreeTimes) {
    ASSERT_EQ(fix_load(fix_module({{0, "--- 00 F02"}, {8, "--- 00 E60"}, {15, "--- 00 E62"}})), 1);
    std::vector<int> rows, want;
    for (int r = 0; r < 16; r++) want.push_back(r);
    for (int k = 0; k < 2; k++)
        for (int r = 8; r < 16; r++) want.push_back(r);
    want.push_back(16);
    std::vector<int> positions_in_row15;
    while (rows.size() < want.size()) {
        pt_play();
        // At speed 2 a row has one more tick after its first. By then the position in row 15
        // already holds the row before the next one: 7 leads to 8, 15 to 16.
        if (pt_vbcount == 0)
            rows.push_back(fix_playedrow());
        else if (fix_playedrow() == 15)
            positions_in_row15.push_back(fix_position());
    }
    EXPECT_EQ(rows, want);
    EXPECT_EQ(positions_in_row15, (std::vector<int>{7, 7, 15}));
    EXPECT_EQ(pt_pattloop[0], 0);
}

// Each case twice: by the player's own rules, then under ProTracker's.
// The row columns differ only where ProTracker's rules decide.
TEST(Commands, BreakAndJumpPositions) {
    // The during column is order x 100 + row once the command has acted, one step short of the
    // target: B05 gives 463, and the ordinary advance reaches order 5, row 0. B09 gives 863, but
    // order 9 is past the song's 6, so play goes to restart position 3.
    struct Case {
        const char *cells;
        int during, order, row, pt_row;
    } cases[] = {
        {"--- 00 D32", 63, 1, 32, 32},
        {"--- 00 D0A", 63, 1, 10, 10},
        {"--- 00 D3F", 63, 1, 45, 45},  // digits are read as 3 x 10 + 15
        {"--- 00 D64", 63, 1, 0, 0},    // past the pattern's end: its top
        {"--- 00 B05", 463, 5, 0, 0},
        {"--- 00 B02 | --- 00 D10", 163, 2, 10, 10},
        {"--- 00 D10 | --- 00 B02", 163, 2, 10, 0},  // ProTracker: B drops a break row to its left
        {"--- 00 D16 | --- 00 B02 | --- 00 D04", 163, 2, 4, 4},
        {"--- 00 B09", 863, 3, 0, 0},  // past the song: the restart position
    };
    for (int protracker : {0, 1})
        for (auto c : cases) {
            SCOPED_TRACE(std::string(c.cells) + (protracker ? " (ProTracker)" : ""));
            mb_module m;
            m.songlen = 6;
            m.restart = 3;
            m.order = {0, 1, 2, 3, 4, 5};
            m.patterns = {{{0, c.cells}}};
            ASSERT_EQ(fix_load(m), 1);
            pt_protracker = protracker;
            pt_play();
            pt_play();
            EXPECT_EQ(fix_position(), c.during);
            // Seven calls in all: the six ticks of row 0 and the first of the row that follows.
            for (int t = 0; t < 5; t++) pt_play();
            EXPECT_EQ(pt_songpos, c.order);
            EXPECT_EQ(fix_playedrow(), protracker ? c.pt_row : c.row);
            EXPECT_EQ(pt_firstline, 0);
        }
    // The switch is global, so it goes back to 0 for later tests.
    pt_protracker = 0;
}

// Pattern delays with each other and with breaks and jumps in row 1, both
// ways: each channel counts its own delay and the row waits for the
// longest; under ProTracker's rules the rightmost EE alone counts and a
// break or jump on a delayed row skips its target row.
TEST(Commands, PatternDelayWithOtherDelaysAndBreaks) {
    // Holds how long row 1 lasts and where play goes next. EEy plays the row y + 1 times, so EE3
    // takes 4 x 6 = 24 ticks.
    struct Result {
        int ticks, order, row;
    };
    struct Case {
        const char *cells;
        Result own, pt;
    } cases[] = {
        {"--- 00 EE1 | --- 00 EE3", {24, 0, 2}, {24, 0, 2}},
        {"--- 00 EE3 | --- 00 EE1", {24, 0, 2}, {12, 0, 2}},
        {"--- 00 EE2 | --- 00 EE1", {18, 0, 2}, {12, 0, 2}},
        {"--- 00 EE2 | --- 00 EE0", {18, 0, 2}, {6, 0, 2}},
        {"--- 00 EE1 | --- 00 D05", {12, 1, 5}, {12, 1, 6}},
        {"--- 00 D05 | --- 00 EE1", {12, 1, 5}, {12, 1, 6}},
        {"--- 00 EE1 | --- 00 B01", {12, 1, 0}, {12, 1, 1}},
        {"--- 00 EE1 | --- 00 D63", {12, 1, 63}, {12, 2, 0}},
        {"--- 00 EE1 | --- 00 D05 | --- 00 B01", {12, 1, 5}, {12, 1, 1}},
        {"--- 00 D05", {6, 1, 5}, {6, 1, 5}},  // no delay: no skip
    };
    for (int protracker : {0, 1})
        for (auto c : cases) {
            SCOPED_TRACE(std::string(c.cells) + (protracker ? " (ProTracker)" : ""));
            Result want = protracker ? c.pt : c.own;
            mb_module m;
            m.songlen = 3;
            m.order = {0, 1, 2};
            m.patterns = {{{1, c.cells}}};
            ASSERT_EQ(fix_load(m), 1);
            pt_protracker = protracker;
            for (int t = 0; t < 7; t++) pt_play();  // into row 1
            int ticks = 1;
            // The order is tested too, because the target can be another row 1: EE1 with B01 lands
            // on order 1, row 1 under ProTracker's rules. The bound of 200 ends a row that would
            // never finish.
            while (fix_playedrow() == 1 && pt_songpos == 0 && ticks < 200) {
                pt_play();
                ticks++;
            }
            // The last call counted is already the first tick of the next row.
            EXPECT_EQ(ticks - 1, want.ticks);
            EXPECT_EQ(pt_songpos, want.order);
            EXPECT_EQ(fix_playedrow(), want.row);
        }
    pt_protracker = 0;
}

// A jump whose row a pattern loop then pulls back does not leave the song.
TEST(Commands, JumpPulledBackByALoopStaysInTheSong) {
    // Speed 1 plays a row per call, so the seventh call follows row 5. There B05 asks for an order
    // past the song's 2 while E61 pulls the row back to 2; the order must still become the restart
    // position 1.
    mb_module m;
    m.songlen = 2;
    m.restart = 1;
    m.order = {0, 1};
    m.patterns = {{{0, "--- 00 F01"}, {2, "--- 00 000 | --- 00 E60"}, {5, "--- 00 B05 | --- 00 E61"}}, {}};
    ASSERT_EQ(fix_load(m), 1);
    for (int t = 0; t < 7; t++) pt_play();
    EXPECT_EQ(pt_songpos, 1);
    EXPECT_EQ(pt_curpattern, 1);
    EXPECT_EQ(fix_playedrow(), 2);
}

TEST(Commands, SpeedAndTempo) {
    // Values below hex 20 set the ticks per row, the others the tempo, and each leaves the other
    // at 6 or 125. One tick is enough for them to take effect.
    struct Case {
        const char *cell;
        int speed, tempo;
    } cases[] = {
        {"--- 00 F07", 7, 125}, {"--- 00 F1F", 31, 125}, {"--- 00 F20", 6, 32},
        {"--- 00 FFF", 6, 255}, {"--- 00 F00", 0, 125},
    };
    for (auto c : cases) {
        fix_ticks(fix_module({{0, c.cell}}), 1);
        EXPECT_EQ(pt_vbtempo, c.speed) << c.cell;
        EXPECT_EQ(pt_bpmtempo, c.tempo) << c.cell;
    }
}

TEST(Commands, PanningOffsetAndChannelPan) {
    // Command 8 takes the place of the sample's pan of 112. The offset counts in units of 256: 255
    // x 256 = 65280.
    EXPECT_EQ(fix_ticks(fix_module({{0, "C-2 01 880"}}), 1)[0], "vol 40, smp 1, per 856, ofs 0, pan 128");
    EXPECT_EQ(pt_pan[0], 128);
    EXPECT_EQ(fix_ticks(fix_module({{0, "C-2 01 9FF"}}), 1)[0], start + "per 856, ofs 65280");

    // E83 also changes the channel's own pan, 3 x 16 = 48, so the sample named on row 1 brings 48
    // and not 112.
    auto t = fix_ticks(fix_module({{0, "C-2 01 E83"}, {1, "--- 01 000"}}), 7);
    EXPECT_EQ(t[0], start + "per 856, ofs 0, pan 48");
    EXPECT_EQ(t[6], "vol 40, pan 48, smp 1");
    EXPECT_EQ(pt_defaultpan[0], 3);
}

// E4/E7 with y below 4 restart the wave; 4..7 keep its position.
TEST(Commands, WaveformSelection) {
    struct Case {
        const char *select;
        const int16_t *table;
        int first;
    } cases[] = {
        {"--- 00 E45", pt_ramptable, 849},  // ramp entry 40: -65 x 15 / 127 = -7
        {"--- 00 E41", pt_ramptable, 886},  // ramp entry 0: 255 -> +30
        {"--- 00 E42", pt_squaretable, 856},
        {"--- 00 E40", pt_sinetable, 856},
    };
    for (auto c : cases) {
        // Row 0 leaves the vibrato at entry 40, and tick 13 is the first step with the new wave.
        // E45 keeps entry 40 and gives 856 - 7 = 849; E41 starts at 0 and gives 856 + 30 = 886.
        auto t = fix_ticks(fix_module({{0, "C-2 01 48F"}, {1, c.select}, {2, "--- 00 400"}}), 14);
        EXPECT_EQ(pt_vibratotable, c.table) << c.select;
        EXPECT_EQ(t[13], "per " + std::to_string(c.first)) << c.select;
    }
    // E7 chooses the tremolo wave and E4 the vibrato wave, each apart from the other. The square
    // wave gives 0 at entries 0 and 8, then its top at 16 and 24, where 40 rises to the limit of
    // 64.
    auto t = fix_ticks(fix_module({{0, "C-2 01 E72 | --- 00 E47"}, {1, "--- 00 787"}}), 12);
    EXPECT_EQ(pt_tremolotable, pt_squaretable) << "the later channel's E7 wins: shared by all channels";
    EXPECT_EQ(pt_vibratotable, pt_randtable);
    EXPECT_EQ(fix_log(t.begin() + 7, t.end()), (fix_log{"vol 40", "vol 40", "vol 64", "vol 64", "vol 40"}));
}

// The note's period is looked up before E5 takes effect, so row 0 sends 856. The arpeggio on row 1
// looks the note up again with finetune 15 and gets 862.
TEST(Commands, FinetuneAppliesToTheRestOfTheRowsLookups) {
    auto t = fix_ticks(fix_module({{0, "C-2 01 E5F"}, {1, "--- 00 037"}}), 7);
    EXPECT_EQ(t[0], start + "per 856, ofs 0");
    EXPECT_EQ(t[6], "per 862");
}

// ProTracker's rules for what a channel plays, each against the show's own:
// the period and volume voice 0 last heard at one tick of sample 1 (volume
// 40) at speed 6.
TEST(Commands, ProTrackerRulesForPitchAndVolume) {
    // Ticks count from the song's start, six to a row. Tick 19 of the plain note case is the first
    // slide step of row 3: the show now aims at C-2 and stays at 856, while ProTracker's rules
    // still aim at C-3 and give 856 - 255 = 601. On the delayed row EB2 lowers the volume once by
    // 1 for the show, twice by 2 for ProTracker: 39 against 36.
    struct Case {
        const char *what;
        std::map<int, std::string> rows;
        int tick;
        int own_period, own_volume;  // the show's rules
        int pt_period, pt_volume;    // ProTracker's
    } cases[] = {
        {"arpeggio then a plain row: the note again", {{0, "C-2 01 037"}}, 7, 570, 40, 856, 40},
        {"vibrato then a new note: the waveform restarts", {{0, "C-2 01 448"}, {1, "C-2 01 448"}}, 7, 870, 40, 856, 40},
        {"tick 0 of a vibrato row: the base period", {{0, "C-2 01 448"}, {1, "--- 00 448"}}, 6, 872, 40, 856, 40},
        {"vibrato by depth / 128", {{0, "C-2 01 448"}}, 5, 872, 40, 871, 40},
        {"E44 keeps the vibrato position over a new note",
         {{0, "C-2 01 E44"}, {1, "C-2 01 448"}, {2, "C-2 01 448"}},
         13,
         870,
         40,
         870,
         40},
        {"tremolo then a new note: the waveform restarts", {{0, "C-2 01 748"}, {1, "C-2 01 748"}}, 7, 856, 64, 856, 40},
        {"E13 slides up by 3", {{0, "C-2 01 E13"}}, 0, 855, 40, 853, 40},
        {"E24 slides down by 4", {{0, "C-3 01 E24"}}, 0, 429, 40, 432, 40},
        {"E24 stops at 856", {{0, "C-2 01 E24"}}, 0, 857, 40, 856, 40},
        {"EA3 raises the volume by 3", {{0, "C-2 01 EA3"}}, 0, 856, 41, 856, 43},
        {"EB2 lowers the volume by 2", {{0, "C-2 01 EB2"}}, 0, 856, 39, 856, 38},
        {"EBF stops at 0", {{0, "C-2 01 EBF"}, {1, "--- 00 EBF"}, {2, "--- 00 EBF"}}, 12, 856, 37, 856, 0},
        {"C50 is limited to 64", {{0, "C-2 01 C50"}}, 0, 856, 80, 856, 64},
        {"portamento up stops at 113", {{0, "C-3 01 1FF"}}, 2, 27, 40, 113, 40},
        {"portamento down stops at 856", {{0, "C-2 01 2FF"}}, 1, 1111, 40, 856, 40},
        {"a plain note does not aim tone portamento",
         {{0, "C-2 01 000"}, {1, "C-3 00 3FF"}, {2, "C-2 01 000"}, {3, "--- 00 300"}},
         19,
         856,
         40,
         601,
         40},
        {"tone portamento never aimed stays", {{0, "C-2 01 000"}, {1, "--- 00 310"}}, 7, 856, 40, 856, 40},
        {"a delayed row slides its fine commands again", {{0, "C-2 01 EB2 | --- 00 EE1"}}, 6, 856, 39, 856, 36},
    };
    for (int protracker : {0, 1})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (protracker ? " (ProTracker)" : ""));
            ASSERT_EQ(fix_load(fix_module(c.rows)), 1);
            pt_protracker = protracker;
            // -1 means nothing heard yet. Values carry over silent ticks, so the check sees the
            // last call sent, even one from an earlier row.
            int period = -1, volume = -1;
            for (int t = 0; t <= c.tick; t++) {
                // The added separator closes the last call too, which the search would otherwise
                // miss. A silent tick yields one empty piece that matches neither prefix.
                std::string calls = fix_tick(0) + ", ";
                size_t from = 0;
                for (size_t end; (end = calls.find(", ", from)) != std::string::npos; from = end + 2) {
                    std::string call = calls.substr(from, end - from);
                    if (call.rfind("per ", 0) == 0) period = std::stoi(call.substr(4));
                    if (call.rfind("vol ", 0) == 0) volume = std::stoi(call.substr(4));
                }
            }
            EXPECT_EQ(period, protracker ? c.pt_period : c.own_period);
            EXPECT_EQ(volume, protracker ? c.pt_volume : c.own_volume);
        }
    pt_protracker = 0;
}
