// modrender: arguments, bad files, the stop rule, the WAV and the tick log.
#include "tests/support/modbuilder.h"
#include "tests/support/paths.h"
#include "tools/modrender.h"
#include <cstdio>
#include <fstream>
#include "tests/support/runmain.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {
std::string tmp_path(const std::string &name) {
    return ::testing::TempDir() + "modrender_" + name;
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

std::vector<uint8_t> read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int run(std::vector<std::string> args, std::string *err = nullptr) {
    return run_main(modrender_main, "modrender", std::move(args), err);
}

uint32_t le32(const std::vector<uint8_t> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// One pattern, played once: 64 rows of 6 ticks, then it loops.
mb_module one_pattern() {
    mb_module m;
    m.samples[1].words = 200;
    m.samples[1].looplen = 100;
    m.patterns = {{{0, "C-2 01 000"}, {32, "E-2 01 000"}}};
    return m;
}
}

TEST(Modrender, BadFilesGetAClearErrorAndStatusOne) {
    std::string out = tmp_path("bad.wav");
    write_file(out, {1, 2, 3});
    std::vector<uint8_t> good = mb_build(one_pattern());
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 1000);
    std::vector<uint8_t> unknown = good;
    unknown[1080] = 'X';
    write_file(tmp_path("truncated.mod"), truncated);
    write_file(tmp_path("unknown.mod"), unknown);
    struct Case { std::string in, text; };
    const Case cases[] = {
        {tmp_path("missing.mod"), "cannot open"},
        {tmp_path("truncated.mod"), "truncated.mod: "},
        {tmp_path("unknown.mod"), "unknown"},
        {"/", "cannot read"},
    };
    for (const Case &c : cases) {
        std::string err;
        EXPECT_EQ(run({c.in, out}, &err), 1) << c.in;
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_EQ(read_file(out), (std::vector<uint8_t>{1, 2, 3})) << "output clobbered by " << c.in;
    }
}

TEST(Modrender, BadArgumentsAreRefused) {
    std::string in = tmp_path("args.mod");
    write_file(in, mb_build(one_pattern()));
    const std::vector<std::vector<std::string>> cases = {
        {}, {in}, {in, "a.wav", "b.wav"}, {in, "a.wav", "--rate", "48000"},
        {in, "a.wav", "--seconds", "-1"}, {in, "a.wav", "--seconds", "x"}, {in, "a.wav", "--seconds"},
        {in, "a.wav", "--loud"},
    };
    for (const auto &args : cases) EXPECT_EQ(run(args), 2) << args.size();
    std::string err;
    EXPECT_EQ(run({in, "/nonexistent-dir/x.wav"}, &err), 1);
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

TEST(Modrender, StopsWhenTheSongComesBackAndWritesAPlainWav) {
    std::string in = tmp_path("loop.mod"), out = tmp_path("loop.wav"), log = tmp_path("loop.log");
    write_file(in, mb_build(one_pattern()));
    ASSERT_EQ(run({in, out, "--ticks-log", log}), 0);
    std::vector<uint8_t> wav = read_file(out);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 24), 44100u);
    EXPECT_EQ(wav[34], 16);
    // 64 rows x 6 ticks x 1075 frames x 2 bytes, cut where order 0 comes back.
    EXPECT_EQ(le32(wav, 40), 64u * 6 * 1075 * 2);
    EXPECT_EQ(wav.size(), 44u + le32(wav, 40));

    std::ifstream f(log);
    std::string line;
    std::getline(f, line);
    EXPECT_EQ(line.rfind("# tick order row vbcount", 0), 0u) << line;
    std::getline(f, line);
    EXPECT_EQ(line, "0 0 0 0 1 856 64 0 0 0 0 0 0 0 0 0");
    int lines = 1;
    while (std::getline(f, line)) lines++;
    // Every tick the buffers ran, including the one that came back.
    EXPECT_GE(lines, 64 * 6 + 1);
}

TEST(Modrender, SecondsAndRateChooseLengthAndFormat) {
    std::string in = tmp_path("len.mod"), out = tmp_path("len.wav");
    write_file(in, mb_build(one_pattern()));
    ASSERT_EQ(run({in, out, "--seconds", "0.5", "--rate", "22050"}), 0);
    std::vector<uint8_t> wav = read_file(out);
    EXPECT_EQ(le32(wav, 24), 22050u);
    EXPECT_EQ(wav[34], 8);
    EXPECT_EQ(le32(wav, 40), 11025u);
    ASSERT_EQ(run({in, out, "--seconds", "20"}), 0);
    EXPECT_EQ(le32(read_file(out), 40), 20u * 44100 * 2);
}

TEST(Modrender, RendersRealModules) {
#ifdef ORVALIS_CROSS
    GTEST_SKIP() << "the modules are files of the development machine";
#endif
    for (const char *name : {"PatternJump.mod", "sundance.mod"}) {
        std::string out = tmp_path(std::string(name) + ".wav");
        std::string err;
        ASSERT_EQ(run({shared_dir() + "/modules/" + name, out, "--seconds", "3"}, &err), 0) << err;
        std::vector<uint8_t> wav = read_file(out);
        ASSERT_EQ(wav.size(), 44u + 3 * 44100 * 2);
        bool sound = false;
        for (size_t i = 44; i < wav.size() && !sound; i++) sound = wav[i] != 0;
        EXPECT_TRUE(sound) << name;
    }
}
