// orvalis-capture: the clock model, golden frames of the whole show, a run
// after the show's end starting as a fresh process does, and the program's
// options and outputs.
#include "assets/assets.h"
#include "demo/frame.h"
#include "demo/startup.h"
#include "demo/timeline.h"
#include "effects/filter.h"
#include "effects/video.h"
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
    struct Case {
        int32_t tick, buffers;
    };
    // 20k ms x 44100 / 2048000, plus buffer 0 run at the start time.
    for (Case c : {Case{0, 1}, Case{2, 1}, Case{4, 2}, Case{6, 3}, Case{50, 22}, Case{2500, 1077}})
        EXPECT_EQ(capture_buffers_due(c.tick), c.buffers) << c.tick;
}

namespace {
// The first frame at or after each position, as FNV-1a hashes of the
// 320x240 16-bit screen. They change whenever the show's output changes:
// update them only for an intended change, after looking at the frames.
struct Golden {
    int32_t position;
    uint64_t hash;
};
const Golden golden[] = {
    {0, 0x3a9524af5e11fd5cull},    {250, 0xf7204bd8f39c1a08ull},  {450, 0x234f658c0dbef019ull},
    {820, 0x8305fd5cd1b27390ull},  {1101, 0x8e32ec82ef430fe6ull}, {1245, 0x36475c1d075a2eb7ull},
    {1650, 0xf578cc21222d43b9ull}, {1805, 0x15ce3f99bc71049ull},
};

uint64_t fnv(const void *data, size_t bytes, uint64_t h = 1469598103934665603ull) {
    for (size_t i = 0; i < bytes; i++) h = (h ^ static_cast<const uint8_t *>(data)[i]) * 1099511628211ull;
    return h;
}

// What the effects and the frame loop carry from one frame to the next.
struct carried_state {
    float clip_positions[10];
    float spd, dir;
    int32_t last_time, first_call;
    uint64_t history, front, back;
    bool curbuf_front;
    frame_settings_t settings;
    timeline_memories timeline;
};

carried_state carried_now() {
    carried_state s;
    for (int i = 0; i < 10; i++) s.clip_positions[i] = videot[i].position;
    s.spd = video_spd;
    s.dir = video_dir;
    s.last_time = video_previous_time();
    s.first_call = kokko_first_call;
    s.history = fnv(old_kokko, sizeof old_kokko);
    s.front = fnv(buf, sizeof buf);
    s.back = fnv(buf2, sizeof buf2);
    s.curbuf_front = curbuf == buf;
    s.settings = frame_settings;
    s.timeline = timeline_state();
    return s;
}

// Taken before main, before any test has drawn: what a fresh process holds.
const carried_state fresh = carried_now();

void expect_fresh(const carried_state &s) {
    for (int i = 0; i < 10; i++) EXPECT_EQ(s.clip_positions[i], fresh.clip_positions[i]) << "clip " << i;
    EXPECT_EQ(s.spd, fresh.spd);
    EXPECT_EQ(s.dir, fresh.dir);
    EXPECT_EQ(s.last_time, fresh.last_time);
    EXPECT_EQ(s.first_call, fresh.first_call);
    EXPECT_EQ(s.history, fresh.history);
    EXPECT_EQ(s.front, fresh.front);
    EXPECT_EQ(s.back, fresh.back);
    EXPECT_EQ(s.curbuf_front, fresh.curbuf_front);
    EXPECT_TRUE(s.settings == fresh.settings);
    EXPECT_TRUE(s.timeline == fresh.timeline);
}

uint64_t audio_hash;
void hash_audio(const uint8_t *data, int bytes) { audio_hash = fnv(data, (size_t)bytes, audio_hash); }

std::map<int32_t, uint64_t> run_show(int32_t *frames, int32_t *last_position) {
    std::map<int32_t, uint64_t> got;
    size_t next = 0;
    *frames = 0;
    audio_hash = 0;
    capture_begin();
    while (capture_next_frame(hash_audio)) {
        ++*frames;
        *last_position = capture_position;
        while (next < std::size(golden) && capture_position >= golden[next].position) {
            got[golden[next].position] = capture_hash();
            next++;
        }
    }
    return got;
}
}  // namespace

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

    // After the end every unit's reset gives back what a fresh process
    // holds, and a second run in the same process draws the same frames and
    // plays the same sound.
    EXPECT_FALSE(carried_now().front == fresh.front) << "the run drew nothing";
    show_reset();
    expect_fresh(carried_now());
    uint64_t audio = audio_hash;
    int32_t frames2 = 0, last2 = 0;
    EXPECT_EQ(run_show(&frames2, &last2), got);
    EXPECT_EQ(frames2, frames);
    EXPECT_EQ(audio_hash, audio);
}

namespace {
int run(std::vector<std::string> args, std::string *err = nullptr) {
    return run_main(capture_main, "orvalis-capture", std::move(args), err);
}
}  // namespace

TEST(Capture, OptionsAreChecked) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--out"},
        {"--every", "0", "--out", "x"},
        {"--from", "x", "--out", "x"},
        {"--from", "500", "--to", "400", "--out", "x"},
        {"--bogus"},
        {"--to", "-3", "--out", "x"},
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

// On a full disk the run fails as a whole: no frame is left, the audio
// keeps what was there before, and no temporary file is left.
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
    EXPECT_EQ(scratch_names(disk.dir), std::vector<std::string>{"show.wav"});
    std::ifstream old(wav);
    std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old");
}

namespace {
std::vector<uint8_t> read_file(const std::string &path) {
    std::vector<uint8_t> data;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) data.insert(data.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return data;
}

constexpr size_t y4m_frame_size = 6 + 320 * 240;
const std::string y4m_header = "YUV4MPEG2 W320 H240 F25:1 Ip A1:1 Cmono XCOLORRANGE=FULL\n";

// The frames of a stream, each checked to start with its FRAME line.
std::vector<std::vector<uint8_t>> y4m_frames(const std::vector<uint8_t> &y4m) {
    std::vector<std::vector<uint8_t>> frames;
    if (y4m.size() < y4m_header.size() || std::string(y4m.begin(), y4m.begin() + y4m_header.size()) != y4m_header)
        return frames;
    size_t at = y4m_header.size();
    for (; at + y4m_frame_size <= y4m.size(); at += y4m_frame_size) {
        if (std::string(y4m.begin() + at, y4m.begin() + at + 6) != "FRAME\n") break;
        frames.emplace_back(y4m.begin() + at + 6, y4m.begin() + at + y4m_frame_size);
    }
    EXPECT_EQ(at, y4m.size()) << "stray bytes after frame " << frames.size();
    return frames;
}

// The grey the 5-6-5 screen shows, for the frames of the same positions
// drawn here directly, with the tick of the first and the screen before it.
std::vector<uint8_t> screen_grey() {
    std::vector<uint8_t> grey(320 * 240);
    for (int i = 0; i < 320 * 240; i++) {
        uint32_t g = (capture_screen[i] >> 5) & 63;
        grey[i] = (uint8_t)(g << 2 | g >> 4);
    }
    return grey;
}

std::vector<std::vector<uint8_t>> screens_between(int32_t from, int32_t to, int32_t *first_tick,
                                                  std::vector<uint8_t> *before = nullptr) {
    std::vector<std::vector<uint8_t>> screens;
    capture_begin();
    if (before) *before = screen_grey();
    while (capture_next_frame(nullptr) && capture_position <= to) {
        if (capture_position < from) {
            if (before) *before = screen_grey();
            continue;
        }
        if (screens.empty()) *first_tick = capture_tick;
        screens.push_back(screen_grey());
    }
    return screens;
}
}  // namespace

TEST(Capture, Y4mStreamHoldsTheSelectedFrames) {
    std::string y4m = (std::filesystem::path(::testing::TempDir()) / "capture.y4m").string();
    ASSERT_EQ(run({"--y4m", y4m, "--from", "100", "--to", "102", "--every", "5"}), 0);
    std::vector<uint8_t> data = read_file(y4m);
    std::vector<std::vector<uint8_t>> frames = y4m_frames(data);
    int32_t first_tick = 0;
    std::vector<std::vector<uint8_t>> want = screens_between(100, 102, &first_tick);
    // Three rows of about 146 ms: 10 to 12 frames, every one of them (--every
    // thins out PNGs only), letterbox rows black.
    ASSERT_GE(want.size(), 10u);
    ASSERT_LE(want.size(), 12u);
    ASSERT_EQ(frames.size(), want.size());
    for (size_t k = 0; k < frames.size(); k++) {
        EXPECT_EQ(frames[k], want[k]) << "frame " << k;
        for (int i : {0, 320 * 20 - 1, 320 * 220, 320 * 240 - 1}) EXPECT_EQ(frames[k][i], 0) << k;
    }
    EXPECT_FALSE(std::filesystem::exists(y4m + ".part"));
    std::filesystem::remove(y4m);
}

TEST(Capture, ClipOpensWithTheScreenBeforeAndItsSoundMatchesThePicture) {
    namespace fs = std::filesystem;
    std::string dir = ::testing::TempDir();
    std::string y4m = dir + "/clip.y4m", wav = dir + "/clip.wav", full_wav = dir + "/full.wav";
    struct Case {
        int32_t from, to;
    };
    // From the show's very start (a black leading frame) and from the middle.
    for (Case c : {Case{0, 0}, Case{100, 102}}) {
        SCOPED_TRACE(c.from);
        ASSERT_EQ(
            run({"--clip", "--y4m", y4m, "--wav", wav, "--from", std::to_string(c.from), "--to", std::to_string(c.to)}),
            0);
        ASSERT_EQ(run({"--wav", full_wav, "--to", std::to_string(c.to)}), 0);
        int32_t first_tick = 0;
        std::vector<uint8_t> before;
        std::vector<std::vector<uint8_t>> want = screens_between(c.from, c.to, &first_tick, &before);
        std::vector<std::vector<uint8_t>> frames = y4m_frames(read_file(y4m));
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(frames.size(), want.size() + 1);
        EXPECT_EQ(frames[0], before) << "leading frame is not the screen before the first";
        if (c.from == 0) {
            EXPECT_EQ(before, std::vector<uint8_t>(320 * 240, 0)) << "the show starts black";
        }
        for (size_t k = 0; k < want.size(); k++) EXPECT_EQ(frames[k + 1], want[k]) << "frame " << k;

        // 40 ms of sound per frame, cut from the same run's audio at the
        // leading frame's tick.
        std::vector<uint8_t> clip = read_file(wav), full = read_file(full_wav);
        size_t bytes = frames.size() * 1764 * 2, from = (size_t)(first_tick - 2) * 882 * 2;
        ASSERT_EQ(clip.size(), 44 + bytes);
        ASSERT_GE(full.size(), 44 + from + bytes);
        EXPECT_TRUE(std::equal(clip.begin() + 44, clip.end(), full.begin() + 44 + (ptrdiff_t)from));
    }
    fs::remove(y4m);
    fs::remove(wav);
    fs::remove(full_wav);
}

TEST(Capture, Y4mAndClipErrorsLeaveNoFiles) {
    namespace fs = std::filesystem;
    std::string dir = (fs::path(::testing::TempDir()) / "capture_bad").string();
    fs::remove_all(dir);
    fs::create_directory(dir);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *words;
    };
    const Case cases[] = {
        {{"--clip", "--to", "5"}, 2, "--clip"},
        {{"--y4m", dir + "/a", "--wav", dir + "/a"}, 2, "both name"},
        {{"--sheet", dir + "/a", "--wav", dir + "/./a"}, 2, "--wav and --sheet both name"},
        {{"--wav", "-", "--y4m", "-"}, 2, "--y4m and --wav both name -"},
        {{"--clip", "--y4m", dir + "/a.y4m", "--wav", dir + "/a.wav", "--from", "1900", "--to", "1950"},
         2,
         "no frame of the show lies between --from 1900"},
        {{"--y4m", dir + "/missing/a.y4m", "--to", "5"}, 1, "cannot write"},
        {{"--sheet", dir + "/s.png", "--from", "99999"}, 2, "no frame of the show lies at or after --from 99999"},
        {{"--out", dir + "/fr", "--from", "99999"}, 2, "no frame of the show"},
        {{"--out", dir + "/fr", "--wav", dir + "/fr/frame_000002_0000.png"}, 2, "a frame that --out writes"},
        {{"--out", dir + "/fr", "--wav", dir + "/fr/a.wav", "--sheet", "/dev/full", "--to", "5"}, 1, "/dev/full"},
        {{"--y4m"}, 2, "missing value"},
    };
    for (const Case &c : cases) {
        std::string err;
        EXPECT_EQ(run(c.args, &err), c.status) << c.args[0] << " " << c.args.back();
        EXPECT_NE(err.find(c.words), std::string::npos) << err;
        EXPECT_TRUE(fs::is_empty(dir)) << "left files after " << c.args.back();
    }
    fs::remove_all(dir);
}

// A stream that fills the disk stops the run at once and leaves nothing.
TEST(Capture, Y4mOnAFullDiskLeavesNothing) {
    scratch_disk disk("capture_y4m_full", 96);
    if (disk.dir.empty()) GTEST_SKIP() << "cannot mount a small file system here";
    std::string err;
    EXPECT_EQ(run({"--clip", "--y4m", disk.dir + "/clip.y4m", "--wav", disk.dir + "/clip.wav", "--to", "200"}, &err),
              1);
    EXPECT_NE(err.find("clip.y4m: No space left on device"), std::string::npos) << err;
    EXPECT_TRUE(scratch_names(disk.dir).empty()) << scratch_names(disk.dir)[0];
}
