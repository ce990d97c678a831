// The checking step for outside images: one case per rejection, samples
// running past the end, and mangled images that must never be read out of
// bounds (run this in the sanitizer build).
#include "music/modcheck.h"
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include "tests/music/songfix.h"
#include <cstring>
#include <gtest/gtest.h>
#include <random>

static mb_module two_samples() {
    mb_module m = fix_module({{0, "C-2 01 000 | E-2 02 000"}});
    m.samples[2] = mb_smp(100, 64, 0, 90, 10);
    return m;
}

TEST(ModCheck, RejectsWithAClearText) {
    struct Case {
        const char *what;
        void (*spoil)(mb_module &, std::vector<uint8_t> &);
        const char *text;
    } cases[] = {
        {"short header", [](mb_module &, std::vector<uint8_t> &img) { img.resize(1083); },
         "image of 1083 bytes is too short for a module header (1084 bytes)"},
        {"lower-case tag",
         [](mb_module &m, std::vector<uint8_t> &img) {
             m.tag = "m.k.";
             img = mb_build(m);
         },
         "unknown module type \"m.k.\""},
        {"STOP tag",
         [](mb_module &m, std::vector<uint8_t> &img) {
             m.tag = "STOP";
             img = mb_build(m);
         },
         "unknown module type \"STOP\""},
        {"64 channels",
         [](mb_module &m, std::vector<uint8_t> &img) {
             m.tag = "64CH";
             img = mb_build(m);
         },
         "unknown module type \"64CH\""},
        {"song length",
         [](mb_module &m, std::vector<uint8_t> &img) {
             m.songlen = 129;
             img = mb_build(m);
         },
         "song length 129 above 128"},
        {"order entry",
         [](mb_module &m, std::vector<uint8_t> &img) {
             m.order.resize(128);
             m.order[127] = 128;
             img = mb_build(m);
         },
         "order entry 127 names pattern 128, above 127"},
        {"short patterns", [](mb_module &, std::vector<uint8_t> &img) { img.resize(1084 + 1023); },
         "image of 2107 bytes is too short for its 1 patterns (2108 bytes)"},
        {"sample number",
         [](mb_module &m, std::vector<uint8_t> &img) {
             m.songlen = 4;
             m.order = {0, 0, 0, 1};
             m.patterns.push_back({{62, "--- 00 000 | --- 00 000 | C-2 20 000"}});
             img = mb_build(m);
         },
         "pattern 1 row 62 channel 2 names sample 32, above 31"},
        {"sample number at the restart position",
         [](mb_module &m, std::vector<uint8_t> &img) {
             m.restart = 3;
             m.order = {0, 0, 0, 1};
             m.patterns.push_back({{0, "--- FF 000"}});
             img = mb_build(m);
         },
         "pattern 1 row 0 channel 0 names sample 255, above 31"},
    };
    for (auto &c : cases) {
        mb_module m = two_samples();
        std::vector<uint8_t> img = mb_build(m);
        c.spoil(m, img);
        std::vector<uint8_t> before = img;
        pt_errorstr = nullptr;
        EXPECT_EQ(pt_checkmod(img.data(), (uint32_t)img.size()), 0) << c.what;
        EXPECT_EQ(pt_errorstr, pt_checktext);
        EXPECT_EQ(std::string(pt_checktext), std::string("pt_checkmod error: ") + c.text + "!") << c.what;
        EXPECT_EQ(img, before) << c.what << ": a rejected image is left as it was";
    }
}

TEST(ModCheck, AcceptsLimitValuesUnchanged) {
    mb_module m = two_samples();
    m.songlen = 128;
    m.order.assign(128, 0);
    m.order[127] = 127;
    m.patterns.resize(128);
    m.patterns[127][63] = "--- 1F 000 | --- 00 000 | --- 00 000 | C-2 1F 000";
    m.tag = "32CH";
    m.channels = 32;
    std::vector<uint8_t> img = mb_build(m), before = img;
    EXPECT_EQ(pt_checkmod(img.data(), (uint32_t)img.size()), 1) << pt_checktext;
    EXPECT_EQ(img, before);
}

// Some trackers leave junk in patterns that only the unplayed tail of the
// order list names; the player never reaches them.
TEST(ModCheck, AcceptsJunkInPatternsTheSongNeverPlays) {
    mb_module m = two_samples();
    m.order = {0, 0, 0, 1};
    m.patterns.push_back({{0, "--- 55 B00"}});
    std::vector<uint8_t> img = mb_build(m);
    EXPECT_EQ(pt_checkmod(img.data(), (uint32_t)img.size()), 1) << pt_checktext;
}

// Sample 2 (100 words, loop from word 90 for 10 words) cut short at the
// image's end; sample 3 lies wholly past it.
TEST(ModCheck, SamplesRunningPastTheEndAreShortened) {
    struct Case {
        int present, length, loopstart, loopend, flag;
    } cases[] = {
        {200, 200, 180, 200, 1},                                                    // all there
        {199, 198, 180, 198, 1},                                                    // odd byte dropped, loop pulled in
        {190, 190, 180, 190, 1}, {184, 184, 180, 184, 1}, {182, 182, 180, 182, 0},  // one word of loop left: no loop
        {51, 50, 0, 2, 0},                                                          // loop start past the end
        {1, 0, 0, 0, 0},                                                            // nothing left: not registered
    };
    for (auto c : cases) {
        mb_module m = two_samples();
        m.samples[3] = mb_smp(10);
        std::vector<uint8_t> img = mb_build(m);
        size_t sample2 = 1084 + 1024 + 32;
        img.resize(sample2 + c.present);
        ASSERT_EQ(pt_checkmod(img.data(), (uint32_t)img.size()), 1) << pt_checktext;
        img.resize(img.size() + 2, 0);  // the guard bytes
        rec_install();
        ASSERT_EQ(pt_takemod(img.data()), 1);
        ASSERT_EQ(rec_samples.size(), c.length ? 2u : 1u) << c.present;
        EXPECT_EQ(rec_samples[0].length, 32u) << "sample 1 untouched";
        if (c.length == 0) continue;
        const rec_sample &s = rec_samples[1];
        EXPECT_EQ((const uint8_t *)s.data, img.data() + sample2);
        EXPECT_EQ(s.length, (uint32_t)c.length) << c.present;
        EXPECT_EQ(s.loopstart, (uint32_t)c.loopstart) << c.present;
        EXPECT_EQ(s.loopend, (uint32_t)c.loopend) << c.present;
        EXPECT_EQ(s.loop, c.flag) << c.present;
    }
}

TEST(ModCheck, LoopsPastACompleteSampleArePulledIn) {
    mb_module m = two_samples();
    m.samples[1] = mb_smp(16, 64, 0, 10, 10);  // loop end 40 of 32 bytes
    std::vector<uint8_t> img = mb_build(m);
    ASSERT_EQ(pt_checkmod(img.data(), (uint32_t)img.size()), 1);
    rec_install();
    ASSERT_EQ(pt_takemod(img.data()), 1);
    EXPECT_EQ(rec_samples[0].loopstart, 20u);
    EXPECT_EQ(rec_samples[0].loopend, 32u);
    EXPECT_EQ(rec_samples[0].loop, 1);
}

// Mangled images: whatever the check accepts loads and plays through the
// player and the mixer with every sample, loop and pattern read inside the
// image. Each image sits in a
// buffer of exactly its size plus the two guard bytes, so the sanitizer
// build catches any read past it.
TEST(ModCheck, MangledImagesNeverLeadOutOfBounds) {
    mb_module m = two_samples();
    m.songlen = 3;
    m.order = {0, 1, 0};
    m.patterns = {{{0, "C-2 01 037 | E-2 02 E93 | G-2 01 B00 | C-3 02 D10"}, {1, "--- 00 E62 | --- 01 0FF"}},
                  {{5, "B-6 01 9FF | --- 02 EE3 | C-0 01 E60 | --- 00 F00"}}};
    m.samples[3] = mb_smp(40, 64, 0, 30, 20);
    const std::vector<uint8_t> good = mb_build(m);
    std::mt19937 rng(12345);
    int accepted = 0;
    for (int round = 0; round < 400; round++) {
        std::vector<uint8_t> img = good;
        int flips = 1 + rng() % 8;
        for (int k = 0; k < flips; k++) {
            // aim most changes at the header, the rest anywhere
            size_t at = rng() % 3 ? rng() % 1084 : rng() % img.size();
            img[at] = (uint8_t)rng();
        }
        if (rng() % 2) img.resize(rng() % (img.size() + 1));
        uint32_t size = (uint32_t)img.size();
        img.resize(size + 2, 0);
        if (!pt_checkmod(img.data(), size)) continue;
        accepted++;
        sd_mix_setfunctions();
        sd_mix_init(44100);
        ASSERT_EQ(pt_takemod(img.data()), 1);
        for (const mix_sample &s : mix_samples) {
            if (!s.data) continue;
            EXPECT_LE((const uint8_t *)s.data + s.length, img.data() + size);
            EXPECT_LE(s.loopend, s.length);
        }
        pt_init();
        mix_interpolate = round % 2;  // the interpolating loops read one byte further
        static int16_t out[64];
        for (int t = 0; t < 300; t++) {
            pt_play();
            sd_mix_mono(out, 64, 1);
        }
        mix_interpolate = 0;
    }
    EXPECT_GT(accepted, 100);
}
