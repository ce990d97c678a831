// The embedded song: its exact module structure, sample loops that stay
// inside their samples, the accents the choreography relies on, and a
// generator that writes the same bytes on every run.
#include "assets/assets.h"
#include "tests/support/paths.h"
#include <gtest/gtest.h>
#include <algorithm>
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

int word(const uint8_t *p) { return p[0] << 8 | p[1]; }

// Header fields of sample s (1..31) in bytes.
struct sample_info {
    int length, loop_start, loop_length, volume;
};
sample_info sample_at(const uint8_t *m, int s) {
    const uint8_t *h = m + 20 + (s - 1) * 30;
    return {word(h + 22) * 2, word(h + 26) * 2, word(h + 28) * 2, h[25]};
}

// Stored cell of the pattern at order position pos, row, channel.
const uint8_t *cell_at(const uint8_t *m, int pos, int row, int ch) {
    return m + 1084 + m[952 + pos] * 1024 + row * 16 + ch * 4;
}

std::vector<uint8_t> embedded() { return std::vector<uint8_t>(formula3, formula3 + formula3_size); }

}  // namespace

TEST(Song, HeaderOrderAndSizeAreExact) {
    std::vector<uint8_t> m = embedded();
    const uint8_t *p = m.data();
    for (int i = 0; i < 20; i++) EXPECT_EQ(p[i], 0) << "title byte " << i;
    EXPECT_EQ(std::memcmp(p + 1080, "M.K.", 4), 0);
    EXPECT_EQ(p[950], 19);
    EXPECT_EQ(p[951], 0);
    int highest = 0;
    bool used[18] = {};
    for (int i = 0; i < 128; i++) {
        if (i >= 19) {
            EXPECT_EQ(p[952 + i], 0) << "unused order entry " << i;
        }
        if (p[952 + i] > highest) highest = p[952 + i];
        if (i < 19 && p[952 + i] < 18) used[p[952 + i]] = true;
    }
    EXPECT_EQ(highest, 17);
    for (int i = 0; i < 18; i++) EXPECT_TRUE(used[i]) << "pattern " << i << " never played";

    int total = 1084 + 18 * 1024;
    for (int s = 1; s <= 31; s++) {
        sample_info si = sample_at(p, s);
        bool empty = s == 15 || s >= 29;
        if (empty) {
            EXPECT_EQ(si.length, 0) << "sample " << s;
        } else {
            EXPECT_GT(si.length, 0) << "sample " << s;
        }
        EXPECT_LE(si.volume, 64) << "sample " << s;
        total += si.length;
    }
    // The data of sample 28 is the last thing in the image.
    EXPECT_EQ(total, 731764);
    EXPECT_EQ(formula3_size, 731764);
}

TEST(Song, EveryLoopStaysInsideItsSampleAndJoinsSmoothly) {
    std::vector<uint8_t> m = embedded();
    const uint8_t *p = m.data();
    const int8_t *data = (const int8_t *)(p + 1084 + 18 * 1024);
    int loops = 0;
    for (int s = 1; s <= 31; s++) {
        sample_info si = sample_at(p, s);
        if (si.length == 0) continue;
        // A stopped voice keeps reading byte 0: it must be silence.
        EXPECT_EQ(data[0], 0) << "sample " << s;
        if (si.loop_length > 2) {
            loops++;
            int end = si.loop_start + si.loop_length;
            // The mixer reads the byte at the loop end; keep it in the sample.
            ASSERT_LT(end, si.length) << "sample " << s;
            // It plays up to that byte and goes on from the byte after the
            // loop start, so the two must be the same point of the wave...
            EXPECT_EQ(data[end], data[si.loop_start]) << "sample " << s;
            // ...and the way into it no steeper than the wave is elsewhere,
            // or the loop does not hold whole cycles and clicks.
            int steepest = 0;
            for (int i = si.loop_start + 1; i < end; i++)
                steepest = std::max(steepest, std::abs(data[i] - data[i - 1]));
            EXPECT_LE(std::abs(data[end] - data[end - 1]), steepest) << "sample " << s;
        }
        data += si.length;
    }
    EXPECT_GE(loops, 8);  // bass, pads, lead, choir and the like sustain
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

TEST(Song, GeneratorWritesTheSameBytesEveryRun) {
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
