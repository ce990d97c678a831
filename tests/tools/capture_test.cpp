// orvalis-capture: the clock model, golden frames of the whole show, and the
// program's options and outputs.
#include "demo/timeline.h"
#include "tools/capture.h"
#include <cstdio>
#include <filesystem>
#include "tests/support/runmain.h"
#include "tests/support/scratch.h"
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

TEST(Capture, ClockModelBuffersDuePerFrame) {
    struct Case { int32_t tick, buffers; };
    // 20k ms x 44100 / 2048000, plus buffer 0 run at the start time.
    for (Case c : {Case{0, 1}, Case{2, 1}, Case{4, 2}, Case{6, 3}, Case{50, 22}, Case{2500, 1077}})
        EXPECT_EQ(capture_buffers_due(c.tick), c.buffers) << c.tick;
}

namespace {
// The first frame at or after each position, as FNV-1a hashes of the
// 320x240 16-bit screen. They change whenever the show's output changes:
// update them only for an intended change, after looking at the frames.
struct Golden { int32_t position; uint64_t hash; };
const Golden golden[] = {
    {0, 0x3a9524af5e11fd5cull},
    {250, 0xf7204bd8f39c1a08ull},
    {450, 0x234f658c0dbef019ull},
    {820, 0x8305fd5cd1b27390ull},
    {1101, 0x8e32ec82ef430fe6ull},
    {1245, 0x36475c1d075a2eb7ull},
    {1650, 0xf578cc21222d43b9ull},
    {1805, 0x15ce3f99bc71049ull},
};

std::map<int32_t, uint64_t> run_show(int32_t *frames, int32_t *last_position) {
    std::map<int32_t, uint64_t> got;
    size_t next = 0;
    *frames = 0;
    capture_begin();
    while (capture_next_frame(nullptr)) {
        ++*frames;
        *last_position = capture_position;
        while (next < std::size(golden) && capture_position >= golden[next].position) {
            got[golden[next].position] = capture_hash();
            next++;
        }
    }
    return got;
}
}

TEST(Capture, WholeShowGoldenFramesAndEnd) {
    int32_t frames = 0, last = 0;
    std::map<int32_t, uint64_t> got = run_show(&frames, &last);
    for (const Golden &g : golden) {
        ASSERT_TRUE(got.count(g.position)) << g.position;
        EXPECT_EQ(got[g.position], g.hash) << "position " << g.position << ": 0x" << std::hex << got[g.position];
    }
    // The first frame above 1840 is drawn and ends the show.
    EXPECT_GT(last, show_last_position);
    EXPECT_LE(last, 1842);
    // About three minutes at 25 frames per second.
    EXPECT_GT(frames, 170 * 25);
    EXPECT_LT(frames, 185 * 25);

    // A second run in the same process draws the same frames.
    int32_t frames2 = 0, last2 = 0;
    EXPECT_EQ(run_show(&frames2, &last2), got);
    EXPECT_EQ(frames2, frames);
}

namespace {
int run(std::vector<std::string> args, std::string *err = nullptr) {
    return run_main(capture_main, "orvalis-capture", std::move(args), err);
}
}

TEST(Capture, OptionsAreChecked) {
    const std::vector<std::vector<std::string>> bad = {
        {}, {"--out"}, {"--every", "0", "--out", "x"}, {"--from", "x", "--out", "x"},
        {"--from", "500", "--to", "400", "--out", "x"}, {"--bogus"}, {"--to", "-3", "--out", "x"},
    };
    for (const auto &args : bad) EXPECT_EQ(run(args), 2) << (args.empty() ? "" : args[0]);
    std::string err;
    EXPECT_EQ(run({"--out", "/proc/orvalis-nowhere"}, &err), 1);
    EXPECT_NE(err.find("/proc/orvalis-nowhere"), std::string::npos) << err;
    EXPECT_EQ(run({"--sheet", "/nonexistent-dir/s.png", "--to", "5"}, &err), 1);
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

TEST(Capture, WritesTheSelectedFramesAndTheAudio) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "capture_out";
    fs::remove_all(dir);
    std::string wav = (fs::path(::testing::TempDir()) / "capture.wav").string();
    ASSERT_EQ(run({"--out", dir.string(), "--from", "100", "--to", "101", "--every", "3", "--wav", wav}), 0);
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Rows 100 and 101 last about 0.3 s: 7 or 8 frames, every third written.
    EXPECT_GE(names.size(), 2u);
    EXPECT_LE(names.size(), 3u);
    for (const std::string &n : names) {
        EXPECT_EQ(n.rfind("frame_", 0), 0u) << n;
        int pos = std::stoi(n.substr(n.size() - 8, 4));
        EXPECT_TRUE(pos == 100 || pos == 101) << n;
    }
    // The audio runs up to the last frame drawn: order 1 starts after
    // 64 rows x 6 ticks at 41 ticks per second, about 9.4 seconds in.
    auto size = fs::file_size(wav);
    EXPECT_GT(size, 44u + 44100u * 2 * 9);
    EXPECT_LT(size, 44u + 44100u * 2 * 10);
    fs::remove_all(dir);
    fs::remove(wav);
}

// On a full disk every frame written is whole, the audio keeps what was
// there before, and no temporary file is left.
TEST(Capture, FullDiskLeavesOnlyWholeFiles) {
    scratch_disk disk("capture_full", 96);
    if (disk.dir.empty()) GTEST_SKIP() << "cannot mount a small file system here";
    std::string wav = disk.dir + "/show.wav";
    std::FILE *f = std::fopen(wav.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("old", f);
    std::fclose(f);
    std::string err;
    EXPECT_EQ(run({"--out", disk.dir, "--to", "40", "--wav", wav}, &err), 1);
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    std::vector<std::string> names = scratch_names(disk.dir);
    ASSERT_GE(names.size(), 1u);
    for (const std::string &n : names) {
        EXPECT_NE(n[0], '.') << "left behind: " << n;
        if (n == "show.wav") continue;
        std::ifstream png(disk.dir + "/" + n, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 12u) << n;
        EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << n << " is cut short";
    }
    std::ifstream old(wav);
    std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old");
}
