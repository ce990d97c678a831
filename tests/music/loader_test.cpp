// The module loader: header fields, tags, pattern conversion and sample
// registration.
#include "assets/assets.h"
#include "music/periods.h"
#include "tests/music/songfix.h"
#include <cstring>
#include <gtest/gtest.h>

// Loads module images built in memory and checks the fields the loader stores, the cells it
// converts and the samples it registers. Tests go through fix_load, which keeps the image in
// fix_image, or call rec_install and then pt_takemod on an image of their own. The loader works in
// place: pattern cells are rewritten inside the image, and registered sample pointers lead into
// it, so the image must stay alive while results are read. Offsets count from 1084, where the
// patterns begin, with 1024 bytes for each four-channel pattern.
TEST(Loader, TagsGiveChannelCountsInTableOrder) {
    struct Case {
        const char *tag;
        int channels;
    } cases[] = {
        {"M.K.", 4}, {"M!K!", 4}, {"4CHN", 4}, {"FLT4", 4},  {"FLT8", 8},  {"OCTA", 8},
        {"2CHN", 2}, {"6CHN", 6}, {"8CHN", 8}, {"10CH", 10}, {"22CH", 22}, {"32CH", 32},
    };
    for (auto c : cases) {
        mb_module m;
        m.tag = c.tag;
        m.channels = c.channels;
        // One sample with data is needed, as its registered address shows where the loader thinks
        // the patterns end.
        m.samples[1].words = 2;
        ASSERT_EQ(fix_load(m), 1) << c.tag;
        EXPECT_EQ(pt_channels, c.channels) << c.tag;
        EXPECT_STREQ(pt_modid, c.tag);
        // FLT8 and OCTA too: channels cells side by side, so sample data
        // starts after channels x 256 bytes per pattern.
        ASSERT_EQ(rec_samples.size(), 1u);
        // A cell is 4 bytes and a pattern 64 rows, hence 256 bytes per channel. With FLT8 the
        // single pattern takes 2048 bytes and the sample starts at 3132.
        EXPECT_EQ((const uint8_t *)rec_samples[0].data - fix_image().data(), 1084 + c.channels * 256) << c.tag;
    }
}

TEST(Loader, UnknownTagsAreRejectedBeforeAnyPatternIsTouched) {
    for (const char *tag : {"m.k.", "M.k.", "STOP", "64CH", "1CHN", "\0\0\0\0"}) {
        mb_module m = fix_module({{0, "C-2 01 C20"}});
        // The explicit length keeps the tag of four zero bytes, which would otherwise become an
        // empty string.
        m.tag = std::string(tag, 4);
        m.restart = 5;
        rec_install();
        std::vector<uint8_t> img = mb_build(m), before = img;
        // Cleared on each pass, so a message left by the previous tag cannot satisfy the check.
        pt_errorstr = nullptr;
        EXPECT_EQ(pt_takemod(img.data()), 0) << tag;
        EXPECT_STREQ(pt_errorstr, "pt_takemod error: unknown module type!");
        EXPECT_EQ(pt_channels, 0);
        EXPECT_EQ(img, before) << "a pattern was converted";
        EXPECT_EQ(rec_take(), "") << "no sample registered, no channel count";
        // The header was read all the same.
        EXPECT_EQ(pt_songlen, 1);
        EXPECT_EQ(pt_repstart, 5);
        EXPECT_EQ(pt_slen[1], 32);
        EXPECT_EQ(std::memcmp(pt_modid, tag, 4), 0);
    }
}

TEST(Loader, SampleHeaderFieldsAndClamps) {
    struct Case {
        int volume, finetune, want_volume, want_fine;
    } cases[] = {
        {64, 0, 64, 0}, {65, 0, 64, 0}, {200, 0, 64, 0}, {0, 0x0F, 0, 15}, {63, 0xF9, 63, 9}, {255, 0x18, 64, 8},
    };
    for (auto c : cases) {
        mb_module m;
        m.samples[3] = mb_smp(10, c.volume, c.finetune, 3, 4);
        ASSERT_EQ(fix_load(m), 1);
        EXPECT_EQ(pt_svol[3], c.want_volume) << c.volume;
        // Only the low four bits count: 0xF9 gives 9 and 0x18 gives 8.
        EXPECT_EQ(pt_finetune[3], c.want_fine) << c.finetune;
        EXPECT_EQ(pt_slen[3], 20);
        EXPECT_EQ(pt_loops[3], 6);
        // Header lengths are in words and stored in bytes. pt_loope holds the loop's length, 4
        // words = 8 bytes, and not its end, which would be 14.
        EXPECT_EQ(pt_loope[3], 8);
    }
}

TEST(Loader, RestartAbove126BecomesZero) {
    struct Case {
        int raw, want;
    } cases[] = {{0, 0}, {126, 126}, {127, 0}, {255, 0}};
    for (auto c : cases) {
        mb_module m;
        m.restart = c.raw;
        m.songlen = 130;  // the loader stores any length
        ASSERT_EQ(fix_load(m), 1);
        EXPECT_EQ(pt_repstart, c.want) << c.raw;
        EXPECT_EQ(pt_songlen, 130);
    }
}

TEST(Loader, LoopFlagNeedsALoopOfTwoWordsOrMore) {
    struct Case {
        int looplen, flag;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 1}};
    for (auto c : cases) {
        mb_module m;
        m.samples[1] = mb_smp(8, 64, 0, 2, c.looplen);
        ASSERT_EQ(fix_load(m), 1);
        ASSERT_EQ(rec_samples.size(), 1u);
        EXPECT_EQ(rec_samples[0].length, 16u);
        EXPECT_EQ(rec_samples[0].loopstart, 4u);
        // The registered loopend, unlike pt_loope, is a position: start 2 words and length 5 give
        // 4 + 10 = 14. It is filled in even when the flag stays 0, so the flag alone tells whether
        // the sample loops.
        EXPECT_EQ(rec_samples[0].loopend, 4u + 2 * c.looplen) << "loop start + loop length";
        EXPECT_EQ(rec_samples[0].loop, c.flag) << c.looplen;
    }
}

TEST(Loader, RegistersNonEmptySamplesInOrderThenTheChannelCount) {
    mb_module m;
    m.samples[1].words = 3;
    m.samples[3].words = 5;
    m.samples[31].words = 1;
    rec_install();
    std::vector<uint8_t> img = mb_build(m);
    ASSERT_EQ(pt_takemod(img.data()), 1);
    EXPECT_EQ(rec_take(), "getsample 1, getsample 3, getsample 31, channels 4");
    const int8_t *data = (const int8_t *)img.data() + 1084 + 1024;
    ASSERT_EQ(rec_samples.size(), 3u);
    EXPECT_EQ(rec_samples[0].data, data);
    EXPECT_EQ(rec_samples[1].data, data + 6) << "an empty sample takes no bytes";
    // Sample 1 takes 6 bytes and sample 3 takes 10, so sample 31 starts at 16. Its 2 bytes end the
    // image.
    EXPECT_EQ(rec_samples[2].data, data + 16);
    EXPECT_EQ(rec_samples[1].data[4], mb_samplebyte(3, 4));
    EXPECT_EQ(rb_ofs, (int)img.size()) << "the cursor stops after the last sample";
}

TEST(Loader, PeriodsConvertToTheFirstEntryNotAboveThem) {
    struct Case {
        const char *period;
        int note;
    } cases[] = {
        {"P3424", 0}, {"P4000", 0}, {"P3300", 1}, {"P856", 24}, {"P855", 25},
        {"P113", 59}, {"P28", 83},  {"P27", 84},  {"P1", 84},   {"P0", 84},
    };
    for (auto c : cases) {
        ASSERT_EQ(fix_load(fix_module({{5, std::string(c.period) + " 00 000"}})), 1);
        // A row is 16 bytes and the note is the second byte of a cell. Periods fall as notes rise:
        // 856 is entry 24 itself, while 855 is already below it and goes on to 25. Anything under
        // 28, 0 included, runs past the last entry, 83, and gives 84, the value of a cell without
        // a note.
        EXPECT_EQ(pt_patterns[0][5 * 16 + 1], c.note) << c.period;
    }
}

TEST(Loader, CellsBecomeSampleNoteEffectParameter) {
    mb_module m = fix_module({{0, "C-2 1F C40 | D#3 A5 EDF | --- 10 F07 | B-6 00 000"}});
    ASSERT_EQ(fix_load(m), 1);
    // Notes count semitones from C-0: D#3 is 3 x 12 + 3 = 39 and B-6 is 83. The sample number
    // keeps all eight bits, so 0xA5 comes through although there are only 31 samples.
    const uint8_t want[16] = {31, 24, 12, 0x40, 0xA5, 39, 14, 0xDF, 16, 84, 15, 7, 0, 83, 0, 0};
    EXPECT_EQ(std::memcmp(pt_patterns[0], want, 16), 0);
}

TEST(Loader, PatternsNamedOnlyBeyondTheSongLengthAreConverted) {
    mb_module m;
    m.songlen = 6;
    // Pattern 9 stands at index 10, past the six entries that play. The loader must still count
    // it, or it would look for sample data inside the patterns.
    m.order = {0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 9};
    m.samples[1].words = 1;
    m.patterns.resize(10);
    m.patterns[9][63] = "--- 00 000 | --- 00 000 | --- 00 000 | C-2 01 000";
    ASSERT_EQ(fix_load(m), 1);
    EXPECT_EQ(pt_lastpattern, 9);
    EXPECT_EQ(pt_patterns[9], fix_image().data() + 1084 + 9 * 1024);
    // The last cell of the pattern, row 63 in the fourth channel, shows that the conversion
    // reaches the end.
    EXPECT_EQ(pt_patterns[9][63 * 16 + 12], 1);
    EXPECT_EQ(pt_patterns[9][63 * 16 + 13], 24);
    ASSERT_EQ(rec_samples.size(), 1u);
    EXPECT_EQ((const uint8_t *)rec_samples[0].data, fix_image().data() + 1084 + 10 * 1024);
}

TEST(Loader, EmbeddedSong) {
    // Loading rewrites the cells, so it works on a copy. A second load of the same bytes would
    // take converted cells for raw ones.
    std::vector<uint8_t> song(formula3, formula3 + formula3_size);
    rec_install();
    ASSERT_EQ(pt_takemod(song.data()), 1);
    EXPECT_STREQ(pt_modid, "M.K.");
    EXPECT_EQ(pt_channels, 4);
    EXPECT_EQ(pt_songlen, 19);
    EXPECT_EQ(pt_repstart, 0);
    EXPECT_EQ(pt_lastpattern, 17);
    for (int s : {15, 29, 30, 31}) EXPECT_EQ(pt_slen[s], 0) << s;
    EXPECT_GT(pt_slen[28], 0);
    EXPECT_EQ(rb_ofs, formula3_size) << "the image ends after sample 28";
}
