// Writes the fuzzer's seed corpus: small modules, built with the tests'
// module builder, that between them use every command, every loop shape,
// several channel counts and the order-list corners the player handles.
//   fuzz_seeds DIR
#include "tests/support/modbuilder.h"
#include <cstdio>
#include <string>
#include <vector>

static int seed_count;

static void seed_write(const std::string &dir, const char *name, std::vector<uint8_t> img) {
    // Byte 0 (title) picks the harness's variants: rate and extra loops.
    img[0] = (uint8_t)(seed_count++ & 3);
    std::string path = dir + "/" + name + ".mod";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(img.data(), 1, img.size(), f) != img.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Samples 1..4: a looping one, one that does not loop, one whose loop ends
// at its very end and a one-word sample.
static mb_module seed_base() {
    mb_module m;
    m.samples[1] = mb_smp(64, 64, 0, 8, 24);
    m.samples[2] = mb_smp(40, 48, 3);
    m.samples[3] = mb_smp(32, 70, 15, 16, 16);
    m.samples[4] = mb_smp(1, 64, 8, 0, 1);
    return m;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];

    // Every command with a parameter that makes it do something, on a
    // speed-2 song so each row's later ticks run too.
    mb_module m = seed_base();
    m.songlen = 2;
    m.order = {0, 1};
    m.patterns = {
        {{0, "C-2 01 F02 | G-3 02 000 | C-1 03 000 | P113 04 000"},
         {1, "--- 00 037 | --- 00 104 | --- 00 204 | --- 00 000"},
         {2, "E-2 00 310 | --- 00 000 | D-2 03 000 | C-3 00 000"},
         {3, "--- 00 300 | --- 00 48A | --- 00 400 | --- 00 000"},
         {4, "--- 00 502 | --- 00 620 | --- 00 000 | --- 00 000"},
         {5, "A-2 01 000 | --- 00 7C8 | --- 00 700 | --- 00 000"},
         {6, "--- 00 880 | C-2 02 908 | C-2 01 9FF | --- 00 A0F"},
         {7, "--- 00 A40 | --- 00 C40 | --- 00 C7F | --- 00 E11"},
         {8, "--- 00 E21 | --- 00 E31 | --- 00 E41 | --- 00 E51"},
         {9, "--- 00 E71 | C-2 01 E82 | C-2 01 E91 | --- 00 EA2"},
         {10, "--- 00 EB2 | C-2 02 EC1 | C-2 03 ED1 | --- 00 EE1"},
         {11, "--- 00 F40 | --- 00 E60 | --- 00 000 | --- 00 000"},
         {12, "--- 00 E62 | --- 00 000 | --- 00 000 | --- 00 000"},
         {13, "--- 00 D05 | --- 00 000 | --- 00 000 | --- 00 000"}},
        {{0, "C-2 01 F01 | --- 00 E00 | --- 00 E01 | --- 00 E40"},
         {5, "P28 02 000 | P4000 03 000 | P1 04 000 | P3424 01 000"},
         {9, "--- 00 B00 | --- 00 000 | --- 00 000 | --- 00 000"}},
    };
    seed_write(dir, "commands", mb_build(m));
    // The same by ProTracker's rules (bit 2 of the title's first byte).
    std::vector<uint8_t> protracker = mb_build(m);
    protracker[0] = 4;
    seed_write(dir, "commands-protracker", protracker);

    // Pattern loop with a break out of it, pattern delay on a jump, and an
    // order list that names a pattern past the song's end.
    m = seed_base();
    m.songlen = 3;
    m.restart = 1;
    m.order = {0, 1, 0, 2};
    m.patterns = {
        {{0, "C-2 01 E60 | D-2 02 000"}, {2, "--- 00 E62 | --- 00 000"}, {3, "--- 00 D10"}},
        {{0, "C-3 03 EE3 | --- 00 B02"}, {1, "--- 00 D63"}},
        {{0, "--- 00 000"}},
    };
    seed_write(dir, "loops", mb_build(m));

    // Speed 0 holds the row and restarts its notes at every tick.
    m = seed_base();
    m.patterns = {{{0, "C-2 01 F00 | E-2 02 000 | G-2 03 000 | C-3 04 000"}}};
    seed_write(dir, "speed0", mb_build(m));

    // Song length 0 and a restart position past the song.
    m = seed_base();
    m.songlen = 0;
    m.restart = 5;
    m.patterns = {{{0, "C-2 01 000"}}};
    seed_write(dir, "empty_song", mb_build(m));

    // Other channel counts.
    const char *tags[] = {"2CHN", "6CHN", "FLT8", "32CH"};
    const int channels[] = {2, 6, 8, 32};
    for (int t = 0; t < 4; t++) {
        m = seed_base();
        m.tag = tags[t];
        m.channels = channels[t];
        std::string row;
        for (int c = 0; c < channels[t]; c++)
            row += (c ? " | " : "") + std::string(c % 2 ? "C-3 02 C20" : "G-1 01 000");
        m.patterns = {{{0, row}, {32, row}}};
        seed_write(dir, (std::string("channels_") + tags[t]).c_str(), mb_build(m));
    }

    // Sample data cut short by the end of the file (the check shortens the
    // sample), and sample headers with loops past their sample.
    m = seed_base();
    m.samples[5] = mb_smp(5000, 64, 0, 100, 400);
    m.patterns = {{{0, "C-2 05 000 | C-2 03 000"}}};
    std::vector<uint8_t> img = mb_build(m);
    img.resize(img.size() - 9000);
    seed_write(dir, "truncated", img);
    m = seed_base();
    m.samples[1] = mb_smp(16, 64, 0, 40, 30);
    m.samples[2] = mb_smp(16, 64, 0, 12, 30);
    m.patterns = {{{0, "C-6 01 000 | B-6 02 000"}}};
    seed_write(dir, "loops_past_end", mb_build(m));
    return 0;
}
