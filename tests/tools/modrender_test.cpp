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

namespace {
// The render of one_pattern for 0.1 s: a 44-byte header and 4410 samples.
constexpr size_t tenth_bytes = 44 + 4410 * 2;

struct stat stat_of(const std::string &path) {
    struct stat st = {};
    lstat(path.c_str(), &st);
    return st;
}
}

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
        std::string err;                // part of the message, for refusals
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
         [&] {
             EXPECT_TRUE(S_ISCHR(stat_of(dir + "/null").st_mode)) << "the device was replaced";
         }},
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
        {"a missing directory", dir + "/none/x.wav", [] { return true; }, 1, dir + "/none: No such file",
         [] { EXPECT_EQ(pt_songpos, -1) << "refused only after playing"; }},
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
    struct Case { const char *what; std::string dir; rlim_t limit; const char *reason; };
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
