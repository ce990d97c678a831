// songstats and song-report: the measures on signals whose answer is known,
// the report program's inputs, and the embedded song's form measured by them.
#include "assets/assets.h"
#include "music/loader.h"
#include "music/player.h"
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include "sound/slots.h"
#include "tests/support/runmain.h"
#include "tools/song_report.h"
#include "tools/songstats.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

// `orders` order positions of 64 rows at 6 ticks a row.
std::vector<songstats_tick> even_ticks(int orders) {
    std::vector<songstats_tick> t;
    for (int o = 0; o < orders; o++)
        for (int row = 0; row < 64; row++)
            for (int k = 0; k < 6; k++) t.push_back({o, row});
    return t;
}

// A click of decaying noise at the start of every beat, over a tone whose
// level is given per 16-row block.
std::vector<int16_t> clicks_over_tone(int orders, double (*level)(int block)) {
    std::vector<int16_t> s((size_t)orders * 64 * 6 * songstats_hop);
    uint32_t noise = 1;
    const size_t block = 16 * 6 * songstats_hop, beat = songstats_beat_ticks * songstats_hop;
    for (size_t i = 0; i < s.size(); i++) {
        noise = noise * 1664525u + 1013904223u;
        double click = (int32_t)noise / 2147483648.0 * std::exp(-(double)(i % beat) / 300.0);
        double tone = level((int)(i / block)) * std::sin(2.0 * M_PI * 220.0 * i / 44100.0);
        s[i] = (int16_t)std::lround(8000.0 * click + 8000.0 * tone);
    }
    return s;
}

}  // namespace

TEST(Songstats, TextureChangeAtOrdersAgainstInsideThem) {
    struct Case {
        const char *name;
        double (*level)(int block);
        double low, high;  // expected range of the ratio
    };
    const Case cases[] = {
        // Loud and quiet orders in turn, steady inside: only the boundaries change.
        {"by order", [](int b) { return (b / 4) % 2 ? 1.0 : 0.1; }, 3.0, 1e9},
        // Loud and quiet blocks in turn: boundaries like the rest.
        {"by block", [](int b) { return b % 2 ? 1.0 : 0.1; }, 0.8, 1.25},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> s = clicks_over_tone(6, c.level);
        songstats_report r;
        ASSERT_TRUE(songstats_analyse(s.data(), s.size(), even_ticks(6), &r)) << c.name;
        EXPECT_EQ(r.blocks.size(), 24u) << c.name;
        EXPECT_EQ(r.boundary_changes.size(), 5u) << c.name;
        EXPECT_EQ(r.inside_changes.size(), 18u) << c.name;
        EXPECT_GE(r.texture_ratio, c.low) << c.name;
        EXPECT_LE(r.texture_ratio, c.high) << c.name;
        // A click on every beat repeats perfectly.
        EXPECT_GT(r.beat_autocorrelation, 0.8) << c.name;
        EXPECT_EQ(r.clipped, 0u) << c.name;
    }
}

TEST(Songstats, OnsetsAndPitchClassesOfABlock) {
    std::vector<int16_t> s = clicks_over_tone(2, [](int) { return 1.0; });
    songstats_report r;
    ASSERT_TRUE(songstats_analyse(s.data(), s.size(), even_ticks(2), &r));
    for (const songstats_block &b : r.blocks) {
        // Four beats of 24 ticks in a block of 96 ticks, 2.34 s.
        EXPECT_NEAR(b.onsets, 4 / (96.0 * 1075 / 44100), 0.5) << b.order << " " << b.first_row;
        EXPECT_GT(b.chroma[0], 0.4) << "220 Hz is an A";
    }
}

TEST(Songstats, TruePeakSeesBetweenTheSamples) {
    // A quarter-rate sine sampled 45 degrees off its crests: every sample at
    // 0.707 of the peak, which lies between them.
    std::vector<int16_t> s(4096);
    for (size_t i = 0; i < s.size(); i++) s[i] = (int16_t)std::lround(16384.0 * std::sin(M_PI / 2 * i + M_PI / 4));
    EXPECT_NEAR(songstats_true_peak_db(s.data(), s.size()), 20 * std::log10(0.5), 0.2);
    std::vector<int16_t> silence(100, 0);
    EXPECT_LE(songstats_true_peak_db(silence.data(), silence.size()), -199.0);
}

TEST(Songstats, NeedsTwoOrders) {
    std::vector<int16_t> s = clicks_over_tone(1, [](int) { return 1.0; });
    songstats_report r;
    EXPECT_FALSE(songstats_analyse(s.data(), s.size(), even_ticks(1), &r));
    EXPECT_FALSE(songstats_analyse(s.data(), 0, even_ticks(2), &r));
}

TEST(SongReport, BadInputsNameTheFile) {
    std::string dir = ::testing::TempDir();
    std::string text = dir + "songreport_text.wav", log = dir + "songreport.log", bad_log = dir + "songreport_bad.log";
    std::ofstream(text) << "not a wav";
    std::ofstream(log) << "# tick order row vbcount\n0 0 0 0\n";
    std::ofstream(bad_log) << "0 0 0 0\n5 0 1 0\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string text;
    };
    const Case cases[] = {
        {{}, 2, "usage"},
        {{text}, 2, "usage"},
        {{text, log, "--loud"}, 2, "unknown option"},
        {{dir + "missing.wav", log}, 1, "missing.wav: cannot open"},
        {{text, log}, 1, "songreport_text.wav: not a WAV file"},
    };
    for (const Case &c : cases) {
        std::string err;
        EXPECT_EQ(run_main(song_report_main, "song-report", c.args, &err), c.status) << c.text;
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
    }
    // A proper WAV with a log whose ticks are out of turn.
    std::ofstream wav(dir + "songreport_ok.wav", std::ios::binary);
    const unsigned char header[44] = {'R', 'I', 'F', 'F', 40, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                                      ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x44, 0xAC, 0,   0,   0x88, 0x58,
                                      1,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  4,    0,   0,   0};
    wav.write((const char *)header, 44).write("\0\0\0\0", 4);
    wav.close();
    std::string err;
    EXPECT_EQ(run_main(song_report_main, "song-report", {dir + "songreport_ok.wav", bad_log}, &err), 1);
    EXPECT_NE(err.find("songreport_bad.log: line 2"), std::string::npos) << err;
    EXPECT_EQ(run_main(song_report_main, "song-report", {dir + "songreport_ok.wav", log}, &err), 1);
    EXPECT_NE(err.find("two order positions"), std::string::npos) << err;
}

// One pass of the embedded song through the player and mixer, one tick per
// 1075 frames as the audio callback runs it, measured by songstats.
TEST(SongReport, TheSongHasHeadroomFormAndABeat) {
    std::vector<uint8_t> img(formula3, formula3 + formula3_size);
    img.resize(img.size() + 16, 0);
    sd_mix_setfunctions();
    sd_mix_init(44100);
    sd_setmainvolume(64);
    ASSERT_EQ(pt_takemod(img.data()), 1);
    pt_init();
    std::vector<int16_t> samples;
    std::vector<songstats_tick> ticks;
    int16_t out[songstats_hop];
    while (ticks.size() < 250u * 41) {
        pt_play();
        ticks.push_back({pt_songpos, pt_rowcount});
        if (ticks.size() > 1 && ticks.back().order < ticks[ticks.size() - 2].order) break;
        sd_mix_mono(out, songstats_hop, 1);
        samples.insert(samples.end(), out, out + songstats_hop);
    }
    songstats_report r;
    ASSERT_TRUE(songstats_analyse(samples.data(), samples.size(), ticks, &r));
    EXPECT_EQ(r.blocks.size(), 19u * 4);
    EXPECT_EQ(r.clipped, 0u);
    EXPECT_LE(r.true_peak_db, -1.0);
    EXPECT_GE(r.texture_ratio, 1.5);
    EXPECT_GE(r.beat_autocorrelation, 0.6);
    // Quiet and loud sections: the opening and the breakdown against the
    // main groove and the climax.
    auto order_level = [&](int order) {
        double e = 0.0;
        for (const songstats_block &b : r.blocks)
            if (b.order == order) e += std::pow(10.0, b.loudness / 10.0) / 4;
        return 10.0 * std::log10(e);
    };
    for (int quiet : {0, 8})
        for (int loud : {4, 17}) EXPECT_GT(order_level(loud) - order_level(quiet), 6.0) << quiet << " " << loud;
}
