// The embedded song: its exact module structure read back through the
// loader, sample loops that stay inside their samples, the accents the
// choreography relies on, its levels when played through the player and
// mixer, and a generator that writes the same bytes on every run.
#include "assets/assets.h"
#include "music/loader.h"
#include "music/player.h"
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include "sound/slots.h"
#include "tests/support/paths.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> read_file(const std::string &path) {
    std::vector<uint8_t> data;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    return data;
}

std::vector<uint8_t> embedded() { return std::vector<uint8_t>(formula3, formula3 + formula3_size); }

// A copy of the song (with the zero guard bytes the mixer may read past its
// last sample) loaded through our loader into the mixer, player reset.
std::vector<uint8_t> &load_song() {
    static std::vector<uint8_t> img;
    img = embedded();
    img.resize(img.size() + 4, 0);
    sd_mix_setfunctions();
    sd_mix_init(44100);
    sd_setmainvolume(64);
    if (pt_takemod(img.data())) pt_init();
    return img;
}

}  // namespace

TEST(Song, StructureReadsBackThroughTheLoader) {
    std::vector<uint8_t> &img = load_song();
    for (int i = 0; i < 20; i++) EXPECT_EQ(img[i], 0) << "title byte " << i;
    EXPECT_STREQ(pt_modid, "M.K.");
    EXPECT_EQ(pt_channels, 4);
    EXPECT_EQ(pt_songlen, 19);
    EXPECT_EQ(pt_repstart, 0);
    EXPECT_EQ(pt_lastpattern, 17);
    bool used[18] = {};
    for (int i = 0; i < 128; i++) {
        if (i >= 19) {
            EXPECT_EQ(pt_order[i], 0) << "unused order entry " << i;
        } else if (pt_order[i] < 18) {
            used[pt_order[i]] = true;
        }
    }
    for (int i = 0; i < 18; i++) EXPECT_TRUE(used[i]) << "pattern " << i << " never played";
    for (int s = 1; s <= 31; s++) {
        if (s == 15 || s >= 29) {
            EXPECT_EQ(pt_slen[s], 0) << "sample " << s;
        } else {
            EXPECT_GT(pt_slen[s], 0) << "sample " << s;
        }
    }
    // The loader's cursor ends after the data of sample 28: the last byte.
    EXPECT_EQ(rb_ofs, 731764);
}

TEST(Song, EveryLoopStaysInsideItsSampleAndJoinsSmoothly) {
    load_song();
    int loops = 0;
    for (int s = 1; s <= 31; s++) {
        const mix_sample &m = mix_samples[s];
        if (m.length == 0) continue;
        // A stopped voice keeps reading byte 0: it must be silence.
        EXPECT_EQ(m.data[0], 0) << "sample " << s;
        if (!m.loop) continue;
        loops++;
        int end = (int)m.loopend;
        // The mixer reads the byte at the loop end; keep it in the sample.
        ASSERT_LT(m.loopend, m.length) << "sample " << s;
        // It plays up to that byte and goes on from the byte after the loop
        // start, so the two must be the same point of the wave...
        EXPECT_EQ(m.data[end], m.data[m.loopstart]) << "sample " << s;
        // ...and the way into it no steeper than the wave is elsewhere, or
        // the loop does not hold whole cycles and clicks.
        int steepest = 0;
        for (int i = (int)m.loopstart + 1; i < end; i++)
            steepest = std::max(steepest, std::abs(m.data[i] - m.data[i - 1]));
        EXPECT_LE(std::abs(m.data[end] - m.data[end - 1]), steepest) << "sample " << s;
    }
    EXPECT_GE(loops, 8);  // bass, pads, lead, choir and the like sustain
}

// Stored cell of the pattern at order position pos, row, channel.
static const uint8_t *cell_at(const uint8_t *m, int pos, int row, int ch) {
    return m + 1084 + m[952 + pos] * 1024 + row * 16 + ch * 4;
}

// The show ends once the position passes 1840, so the last order position
// must reach row 41 without any jump or break; tempo commands 98 and 103 are
// part of the song; the picture cuts have a hit on their rows.
TEST(Song, PatternsCarryTheShowsTimingAndAccents) {
    std::vector<uint8_t> m = embedded();
    const uint8_t *p = m.data();
    bool tempo98 = false, tempo103 = false, speed6 = false;
    for (int pos = 0; pos < 19; pos++)
        for (int row = 0; row < 64; row++)
            for (int ch = 0; ch < 4; ch++) {
                const uint8_t *c = cell_at(p, pos, row, ch);
                int effect = c[2] & 15, param = c[3];
                EXPECT_TRUE(effect != 0xB && effect != 0xD) << "jump at " << pos * 100 + row;
                if (effect == 0xE) {
                    EXPECT_NE(param >> 4, 6) << "pattern loop at " << pos * 100 + row;
                    EXPECT_NE(param >> 4, 0xE) << "pattern delay at " << pos * 100 + row;
                }
                if (effect == 0xF) {
                    EXPECT_NE(param, 0) << "speed 0 at " << pos * 100 + row;
                    tempo98 |= param == 98;
                    tempo103 |= param == 103;
                    speed6 |= param == 6;
                }
            }
    EXPECT_TRUE(tempo98);
    EXPECT_TRUE(tempo103);
    EXPECT_TRUE(speed6);
    EXPECT_EQ(cell_at(p, 0, 0, 0)[2] & 15, 0xF);  // the song sets its speed at once

    static const int hits[] = {1101, 1102, 1103, 1132, 1133, 1134, 1135, 1136,
                               1701, 1702, 1703, 1732, 1733, 1734, 1735, 1736};
    for (int at : hits) {
        int notes = 0;
        for (int ch = 0; ch < 4; ch++) {
            const uint8_t *c = cell_at(p, at / 100, at % 100, ch);
            if (((c[0] & 15) << 8 | c[1]) != 0) notes++;
        }
        EXPECT_GE(notes, 2) << "no hit at " << at;
    }
}

// The show's whole run, one player tick per 1075 frames at 44100 Hz as the
// audio callback does it, measured as a listener's meter would.
TEST(Song, RendersAtSensibleLevelsUntilTheShowEnds) {
    load_song();
    static int16_t out[1075];
    long frames = 0, clipped = 0, quiet = 0, longest_quiet = 0;
    double energy = 0.0;
    int last = -37, order = -1, orders = 0;
    bool backwards = false, passed = false;
    while (frames < 240L * 44100 && !passed) {
        pt_play();
        int pos = pt_songpos * 100 + pt_rowcount;
        backwards |= pos < last;
        if (pt_songpos != order) orders++, order = pt_songpos;
        last = pos;
        passed = pos > 1840;
        sd_mix_mono(out, 1075, 1);
        for (int16_t v : out) {
            clipped += v == 32767 || v == -32768;
            energy += (double)v * v;
            quiet = v > -33 && v < 33 ? quiet + 1 : 0;  // below -60 dBFS
            longest_quiet = std::max(longest_quiet, quiet);
        }
        frames += 1075;
    }
    EXPECT_TRUE(passed) << "the position never passed 1840";
    EXPECT_FALSE(backwards);
    EXPECT_EQ(orders, 19);  // every order position once, in turn
    double seconds = frames / 44100.0;
    EXPECT_GT(seconds, 160.0);  // about three minutes
    EXPECT_LT(seconds, 200.0);
    EXPECT_EQ(clipped, 0) << "clipped samples";
    double rms_db = 10.0 * std::log10(energy / frames / (32768.0 * 32768.0));
    EXPECT_GT(rms_db, -20.0);
    EXPECT_LT(rms_db, -10.0);
    EXPECT_LT(longest_quiet, 2L * 44100) << "silence of " << longest_quiet / 44100.0 << " s";
}

TEST(Song, GeneratorWritesTheSameBytesEveryRun) {
#ifdef ORVALIS_CROSS
    GTEST_SKIP() << "the generator is a host program";
#endif
    std::string gen = binary_dir() + "/bin/gen_song";
    std::string out[2] = {binary_dir() + "/song_test_a.mod", binary_dir() + "/song_test_b.mod"};
    for (const std::string &o : out) ASSERT_EQ(std::system((gen + " " + o).c_str()), 0);
    std::vector<uint8_t> a = read_file(out[0]), b = read_file(out[1]);
    ASSERT_EQ(a.size(), 731764u);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == embedded());  // and the build linked exactly that
    for (const std::string &o : out) std::remove(o.c_str());
    // Without an output path it refuses with an error.
    EXPECT_NE(std::system((gen + " 2>/dev/null").c_str()), 0);
}
