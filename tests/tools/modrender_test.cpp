// modrender: arguments, bad files, the stop rule, the WAV and the tick log.
#include "tests/support/modbuilder.h"
#include "music/player.h"
#include "tests/support/paths.h"
#include "tests/support/runmain.h"
#include "tests/support/scratch.h"
#include "tools/modrender.h"
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {
std::string tmp_path(const std::string &name) { return ::testing::TempDir() + "modrender_" + name; }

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
}  // namespace

TEST(Modrender, BadFilesGetAClearErrorAndStatusOne) {
    std::string out = tmp_path("bad.wav");
    write_file(out, {1, 2, 3});
    std::vector<uint8_t> good = mb_build(one_pattern());
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 1000);
    std::vector<uint8_t> unknown = good;
    unknown[1080] = 'X';
    write_file(tmp_path("truncated.mod"), truncated);
    write_file(tmp_path("unknown.mod"), unknown);
    struct Case {
        std::string in, text;
    };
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
        {},
        {in},
        {in, "a.wav", "b.wav"},
        {in, "a.wav", "--rate", "48000"},
        {in, "a.wav", "--seconds", "-1"},
        {in, "a.wav", "--seconds", "x"},
        {in, "a.wav", "--seconds"},
        {in, "a.wav", "--loud"},
        {in, "a.wav", "--ticks-log", "./a.wav"},
        {in, "-", "--ticks-log", "-"},
    };
    for (const auto &args : cases) EXPECT_EQ(run(args), 2) << args.size();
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

namespace {
// Frames of a render without --seconds: the data size of its WAV.
uint32_t frames_of(const mb_module &m, std::vector<std::string> options, std::string *err = nullptr) {
    // Named after the test: ctest runs tests side by side.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string in = tmp_path(test + ".mod"), out = tmp_path(test + ".wav");
    write_file(in, mb_build(m));
    std::vector<std::string> args = {in, out};
    args.insert(args.end(), options.begin(), options.end());
    if (run(args, err) != 0) return 0;
    std::vector<uint8_t> wav = read_file(out);
    return wav.size() >= 44 ? le32(wav, 40) / (wav[34] / 8) : 0;
}

mb_module song(int songlen, int restart, std::vector<std::map<int, std::string>> patterns) {
    mb_module m = one_pattern();
    m.songlen = songlen;
    m.restart = restart;
    m.order.clear();
    for (int i = 0; i < (int)patterns.size(); i++) m.order.push_back(i);
    m.patterns = patterns;
    return m;
}
}  // namespace

// The render ends where the song comes back to a row it has played with the
// same pattern loops pending: rows counted at speed 1 (1075 frames a row).
TEST(Modrender, EndsWhereTheSongComesBack) {
    struct Case {
        const char *what;
        mb_module m;
        uint32_t rows;
    };
    const Case cases[] = {
        {"the restart position", song(2, 1, {{{0, "--- 00 F01"}}, {}}), 128},
        {"a jump back into the middle", song(2, 0, {{{0, "--- 00 F01"}}, {{10, "--- 00 B00 | --- 00 D20"}}}), 64 + 11},
        {"a jump onto its own row", song(1, 0, {{{0, "--- 00 F01"}, {4, "--- 00 B00 | --- 00 D04"}}}), 5},
        // rows 8..15 three times, then the rest: a loop is not the end
        {"a pattern loop", song(1, 0, {{{0, "--- 00 F01"}, {8, "--- 00 E60"}, {15, "--- 00 E62"}}}), 64 + 16},
        // rows 0..3 twice (a loop), on to order 1, whose jump back into the
        // loop meets row 2 as first played: the end
        {"a break back into a loop",
         song(2, 0,
              {{{0, "--- 00 F01 | --- 00 E60"}, {3, "--- 00 000 | --- 00 E61"}}, {{0, "--- 00 B00 | --- 00 D02"}}}),
         4 + 4 + 60 + 1},
        // speed 0 holds the row for ever: the tick that set it is kept
        {"speed 0", song(1, 0, {{{0, "--- 00 F01"}, {3, "--- 00 F00"}}}), 4},
    };
    for (const Case &c : cases) {
        std::string err;
        EXPECT_EQ(frames_of(c.m, {}, &err), c.rows * 1075) << c.what << ": " << err;
    }
}

// ProTracker's pacing: 2.5 / tempo seconds a tick, the new tempo from the
// tick after the one that sets it, the fractions carried. Row 0 plays six
// ticks at 125 (882 frames at 44100 Hz); row 1 sets tempo 32 and speed 31
// and jumps back: one tick at 125, thirty at 32 (3445.3125 frames each).
TEST(Modrender, ProTrackerTicksFollowTheTempo) {
    mb_module m = song(1, 0, {{{0, "--- 00 F7D"}, {1, "--- 00 F20 | --- 00 F1F | --- 00 B00"}}});
    EXPECT_EQ(frames_of(m, {"--protracker"}), 7u * 882 + 103359);                    // 30 x 3445.3125, carried
    EXPECT_EQ(frames_of(m, {"--protracker", "--rate", "22050"}), 7u * 441 + 51679);  // 30 x 1722.65625
    // The show's pacing ignores the tempo.
    EXPECT_EQ(frames_of(m, {}), 37u * 1075);
    // ProTracker's rules come with the option only: a B drops the break row
    // of a D to its left.
    mb_module jump = song(2, 0, {{{0, "--- 00 F01"}, {1, "--- 00 D05 | --- 00 B01"}}, {{0, "--- 00 B00"}}});
    EXPECT_EQ(frames_of(jump, {"--protracker"}), 3u * 882);  // rows 0, 1, then order 1 row 0
    EXPECT_EQ(frames_of(jump, {}), (2u + 59) * 1075);        // order 1 from row 5 on
}

// A fixture that clips: four voices of a full-scale square at volume 64.
TEST(Modrender, ReportsClippingAndMakesRoomWithGain) {
    mb_module m;
    m.samples[1].words = 32;
    m.samples[1].looplen = 32;
    for (int k = 0; k < 64; k++) m.samples[1].data.push_back(k < 32 ? 127 : -128);
    m.patterns = {{{0, "C-2 01 F01 | C-2 01 000 | C-2 01 000 | C-2 01 000"}, {1, "--- 00 B00"}}};
    std::string in = tmp_path("loud.mod"), out = tmp_path("loud.wav");
    write_file(in, mb_build(m));
    std::string err;
    // --gain 0 keeps the clipping mix and tells the gain that makes room.
    ASSERT_EQ(run({in, out, "--gain", "0"}, &err), 0) << err;
    unsigned long long clipped = 0, total = 0;
    double gain = 0.0;
    ASSERT_EQ(std::sscanf(err.c_str(), "modrender: peak %*f dBFS, %llu of %llu samples clipped (%*f %%); --gain %lf",
                          &clipped, &total, &gain),
              3)
        << err;
    EXPECT_EQ(total, 2u * 1075);
    EXPECT_GT(clipped, total / 2);
    EXPECT_LT(gain, -5.0) << "four voices of 16383 reach about +6 dB";
    std::vector<uint8_t> loud = read_file(out);

    auto peak_of = [](const std::vector<uint8_t> &wav) {
        int peak = 0;
        for (size_t i = 44; i + 1 < wav.size(); i += 2) {
            int v = (int16_t)(wav[i] | wav[i + 1] << 8);
            peak = std::max(peak, v < 0 ? -v : v);
        }
        return peak;
    };
    ASSERT_EQ(run({in, out, "--gain", std::to_string(gain)}, &err), 0) << err;
    EXPECT_NE(err.find(", 0 of 2150 samples clipped"), std::string::npos) << err;
    std::vector<uint8_t> quiet = read_file(out);
    ASSERT_EQ(quiet.size(), loud.size());
    EXPECT_GT(peak_of(quiet), 32000) << "just under full scale";
    EXPECT_LT(peak_of(quiet), 32767);

    // Without --gain the render is made with 1 dB of room, to a file and to
    // a stream alike, 16-bit (scaled in memory) and 8-bit (rendered again),
    // and says which gain it took: the same bytes as --gain with that gain.
    for (const char *rate : {"44100", "22050"})
        for (const std::string &to : {out, tmp_path("loud_stream")}) {
            SCOPED_TRACE(std::string(rate) + (to == out ? " to a file" : " to a stream"));
            bool stream = to != out, sixteen = std::string(rate) == "44100";
            if (stream) {
                unlink(to.c_str());
                ASSERT_EQ(mkfifo(to.c_str(), 0600), 0);
            }
            int reader = stream ? open(to.c_str(), O_RDONLY | O_NONBLOCK) : -1;
            ASSERT_EQ(run({in, to, "--rate", rate}, &err), 0) << err;
            double room = 0.0;
            ASSERT_EQ(std::sscanf(err.c_str(), "modrender: the mix would clip; rendered at gain %lf dB", &room), 1)
                << err;
            // 8-bit samples have 6 dB more room in the mix than 16-bit ones.
            EXPECT_NEAR(room, sixteen ? gain - 1.0 : gain + 5.0, 0.25);
            EXPECT_NE(err.find("dBFS, 0 of "), std::string::npos) << err;
            std::vector<uint8_t> got(loud.size() + 100);
            if (stream) {
                ssize_t n = read(reader, got.data(), got.size());
                close(reader);
                ASSERT_GT(n, 44);
                got.resize((size_t)n);
            } else {
                got = read_file(to);
            }
            std::string again = tmp_path("again.wav");
            ASSERT_EQ(run({in, again, "--rate", rate, "--gain", std::to_string(room)}, &err), 0) << err;
            std::vector<uint8_t> want = read_file(again);
            ASSERT_EQ(got.size(), want.size());
            EXPECT_TRUE(std::equal(got.begin() + 44, got.end(), want.begin() + 44));
            if (sixteen) {
                EXPECT_GT(peak_of(got), 28000) << "about 1 dB under full scale";
                EXPECT_LT(peak_of(got), 29300);
            }
        }

    const std::vector<std::string> bad[] = {{"--gain", "x"}, {"--gain", "25"}, {"--gain", "-61"}, {"--gain"}};
    for (const auto &b : bad) {
        std::vector<std::string> args = {in, out};
        args.insert(args.end(), b.begin(), b.end());
        EXPECT_EQ(run(args), 2) << b[0];
    }
}

TEST(Modrender, RendersRealModules) {
#ifdef ORVALIS_CROSS
    GTEST_SKIP() << "the modules are files of the development machine";
#endif
    if (shared_modules_dir().empty()) GTEST_SKIP() << "no ../shared/modules beside the project";
    for (const char *name : {"PatternJump.mod", "sundance.mod"}) {
        std::string out = tmp_path(std::string(name) + ".wav");
        std::string err;
        ASSERT_EQ(run({shared_modules_dir() + "/" + name, out, "--seconds", "3"}, &err), 0) << err;
        std::vector<uint8_t> wav = read_file(out);
        ASSERT_EQ(wav.size(), 44u + 3 * 44100 * 2);
        bool sound = false;
        for (size_t i = 44; i < wav.size() && !sound; i++) sound = wav[i] != 0;
        EXPECT_TRUE(sound) << name;
    }
}

// Where real modules end, played as ProTracker plays them (ticks at their
// tempo; reference players agree on the lengths given in seconds).
TEST(Modrender, RealModulesEndWhereTheyComeBack) {
#ifdef ORVALIS_CROSS
    GTEST_SKIP() << "the modules are files of the development machine";
#endif
    if (shared_modules_dir().empty()) GTEST_SKIP() << "no ../shared/modules beside the project";
    struct Case {
        const char *name, *why;
        double lo, hi;
    };
    const Case cases[] = {
        // a pattern played backwards, B00 and a D on every row: 85.47 s
        {"ode2ptk.mod", "plays to its end", 85.45, 85.49},
        // ends by jumping back onto its own row after 36 ticks at tempo 125
        {"PatternJump.mod", "stops at the jump onto its own row", 0.72, 0.72},
        // a break out of a pattern loop and back does not reset the loop:
        // rows 0..5 twice, then on to the B00 of row 34 (43 rows of 6 ticks)
        {"PatLoop-Break.mod", "plays the loop out", 43 * 6 * 0.02, 43 * 6 * 0.02},
    };
    for (const Case &c : cases) {
        std::string out = tmp_path(std::string(c.name) + ".wav"), err;
        ASSERT_EQ(run({shared_modules_dir() + "/" + c.name, out, "--protracker"}, &err), 0) << err;
        double seconds = (double)le32(read_file(out), 40) / 2 / 44100;
        EXPECT_GE(seconds, c.lo - 1e-9) << c.name << " " << c.why;
        EXPECT_LE(seconds, c.hi + 1e-9) << c.name << " " << c.why;
    }
}

namespace {
// The render of one_pattern for 0.1 s: a 44-byte header and 4410 samples.
constexpr size_t tenth_bytes = 44 + 4410 * 2;

struct stat stat_of(const std::string &path) {
    struct stat st = {};
    lstat(path.c_str(), &st);
    return st;
}
}  // namespace

// Every kind of output: what is written, what stays, what is refused.
TEST(Modrender, OutputsOfEveryKind) {
    std::string dir = scratch_dir("modrender_outputs");
    std::string in = dir + "/song.mod";
    std::vector<uint8_t> song = mb_build(one_pattern());
    write_file(in, song);
    int fifo_reader = -1;
    struct Case {
        const char *what;
        std::string out;
        std::function<bool()> prepare;  // false: not possible here, skip
        int status;
        std::string err;  // part of the message, for refusals
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a new file", dir + "/new.wav", [] { return true; }, 0, "",
         [&] { EXPECT_EQ(read_file(dir + "/new.wav").size(), tenth_bytes); }},
        {"an existing file, replaced with its mode kept", dir + "/old.wav",
         [&] {
             write_file(dir + "/old.wav", {1, 2, 3});
             return chmod((dir + "/old.wav").c_str(), 0640) == 0;
         },
         0, "",
         [&] {
             std::vector<uint8_t> wav = read_file(dir + "/old.wav");
             ASSERT_EQ(wav.size(), tenth_bytes);
             EXPECT_EQ(le32(wav, 40), 4410u * 2) << "sizes patched";
             EXPECT_EQ(stat_of(dir + "/old.wav").st_mode & 0777, 0640u);
         }},
        {"a symbolic link: its file is replaced, the link stays", dir + "/link.wav",
         [&] {
             write_file(dir + "/target.wav", {1});
             return symlink("target.wav", (dir + "/link.wav").c_str()) == 0;
         },
         0, "",
         [&] {
             EXPECT_TRUE(S_ISLNK(stat_of(dir + "/link.wav").st_mode));
             EXPECT_EQ(read_file(dir + "/target.wav").size(), tenth_bytes);
         }},
        {"a dangling symbolic link: its file is made", dir + "/dangling.wav",
         [&] { return symlink("made.wav", (dir + "/dangling.wav").c_str()) == 0; }, 0, "",
         [&] {
             EXPECT_TRUE(S_ISLNK(stat_of(dir + "/dangling.wav").st_mode));
             EXPECT_EQ(read_file(dir + "/made.wav").size(), tenth_bytes);
         }},
        {"a device node (/dev/null's numbers)", dir + "/null",
         [&] { return mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, 0, "",
         [&] { EXPECT_TRUE(S_ISCHR(stat_of(dir + "/null").st_mode)) << "the device was replaced"; }},
        {"a named pipe: streamed, sizes left open", dir + "/pipe",
         [&] {
             if (mkfifo((dir + "/pipe").c_str(), 0600) != 0) return false;
             fifo_reader = open((dir + "/pipe").c_str(), O_RDONLY | O_NONBLOCK);
             return fifo_reader >= 0;
         },
         0, "",
         [&] {
             std::vector<uint8_t> got(2 * tenth_bytes);
             ssize_t n = read(fifo_reader, got.data(), got.size());
             close(fifo_reader);
             ASSERT_EQ(n, (ssize_t)tenth_bytes);
             EXPECT_EQ(le32(got, 40), 0xFFFFFFFFu);
             EXPECT_TRUE(S_ISFIFO(stat_of(dir + "/pipe").st_mode));
         }},
        {"the input itself", in, [] { return true; }, 1, "it is the input file",
         [&] { EXPECT_EQ(read_file(in), song) << "the module was touched"; }},
        {"the input by another name", dir + "/hard.mod",
         [&] { return link(in.c_str(), (dir + "/hard.mod").c_str()) == 0; }, 1, "it is the input file",
         [&] { EXPECT_EQ(read_file(in), song); }},
        {"a missing directory", dir + "/none/x.wav",
         [] {
             pt_songpos = -7;
             return true;
         },
         1, dir + "/none: No such file", [] { EXPECT_EQ(pt_songpos, -7) << "refused only after loading"; }},
        {"a directory", dir, [] { return true; }, 1, "is a directory", [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.prepare()) {
            std::printf("skipped (not possible here): %s\n", c.what);
            continue;
        }
        std::string err;
        EXPECT_EQ(run({in, c.out, "--seconds", "0.1"}, &err), c.status) << err;
        if (c.status) {
            EXPECT_NE(err.find("modrender: cannot write " + c.out + ": "), std::string::npos) << err;
            EXPECT_NE(err.find(c.err), std::string::npos) << err;
        }
        c.check();
    }
    for (const std::string &name : scratch_names(dir)) EXPECT_NE(name[0], '.') << "left behind: " << name;
}

// A write that fails halfway (a full disk, a file size limit) keeps the
// old file, leaves no partial file under any name and says why.
TEST(Modrender, FailedWritesLeaveNothingPartial) {
    std::string in = tmp_path("full.mod");
    write_file(in, mb_build(one_pattern()));
    scratch_disk disk("modrender_full", 64);
    std::string limited = scratch_dir("modrender_limited");
    struct Case {
        const char *what;
        std::string dir;
        rlim_t limit;
        const char *reason;
    };
    const Case cases[] = {
        {"a full disk", disk.dir, RLIM_INFINITY, "No space left on device"},
        {"a file size limit", limited, 20000, "File too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dir.empty()) {
            std::printf("skipped (cannot mount a small file system here): %s\n", c.what);
            continue;
        }
        write_file(c.dir + "/out.wav", {1, 2, 3});
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit lim = {c.limit, old.rlim_max};
        void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &lim);
        std::string err;
        for (const char *log : {"", "--ticks-log"}) {
            std::vector<std::string> args = {in, c.dir + "/out.wav", "--seconds", "1"};
            if (*log) args.insert(args.end(), {log, c.dir + "/ticks.log"});
            EXPECT_EQ(run(args, &err), 1) << log;
            EXPECT_NE(err.find(c.reason), std::string::npos) << err;
            EXPECT_EQ(read_file(c.dir + "/out.wav"), (std::vector<uint8_t>{1, 2, 3}));
            EXPECT_EQ(scratch_names(c.dir), std::vector<std::string>{"out.wav"});
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
    }
}

// Standard output, as a pipe and as a file: the real program in a shell.
TEST(Modrender, WritesToStandardOutput) {
#ifdef ORVALIS_CROSS
    GTEST_SKIP() << "runs the host's program";
#endif
    std::string in = tmp_path("stdout.mod"), file = tmp_path("stdout.wav");
    write_file(in, mb_build(one_pattern()));
    std::string cmd = binary_dir() + "/bin/modrender " + in + " - --seconds 2";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::vector<uint8_t> piped;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) piped.insert(piped.end(), chunk, chunk + n);
    EXPECT_EQ(pclose(p), 0);
    ASSERT_EQ(piped.size(), 44u + 2 * 44100 * 2);
    EXPECT_EQ(le32(piped, 40), 0xFFFFFFFFu) << "a stream's length is unknown at its start";

    ASSERT_EQ(std::system((cmd + " > " + file).c_str()), 0);
    std::vector<uint8_t> wav = read_file(file);
    ASSERT_EQ(wav.size(), piped.size());
    EXPECT_EQ(le32(wav, 40), 2u * 44100 * 2) << "a file on standard output gets its sizes";
    EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), piped.begin() + 44));
}
