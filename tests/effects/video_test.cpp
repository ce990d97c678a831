#include "effects/video.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A clip whose frame f lights the eight pixels of byte f % 40 in row 0, so
// the drawn picture tells which frames were blended and by how much.
struct Clip {
    std::vector<uint8_t> data;
    video_record rec;
    explicit Clip(int32_t count) : data(static_cast<size_t>(count) * video_frame_bytes, 0) {
        for (int32_t f = 0; f < count; f++) data[static_cast<size_t>(f) * video_frame_bytes + f % 40] = 0xff;
        rec = {0.0f, "", data.data(), count};
    }
};

class Video : public ::testing::Test {
protected:
    void SetUp() override { video_reset(); }
    std::vector<uint8_t> frame = std::vector<uint8_t>(320 * 200, 0);
};

TEST(VideoBitTable, ByteKOfEntryVIsBitKOfV) {
    uint8_t *t = init_bit_table();
    ASSERT_NE(t, nullptr);
    struct {
        int v;
        uint8_t e[8];
    } cases[] = {
        {0x00, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x01, {254, 0, 0, 0, 0, 0, 0, 0}},
        {0x80, {0, 0, 0, 0, 0, 0, 0, 254}},
        {0xa5, {254, 0, 254, 0, 0, 254, 0, 254}},
        {0xff, {254, 254, 254, 254, 254, 254, 254, 254}},
    };
    for (auto &c : cases)
        for (int k = 0; k < 8; k++) EXPECT_EQ(t[8 * c.v + k], c.e[k]) << "v " << c.v << " k " << k;
    std::free(t);
}

TEST(VideoCycle, VisitsEvenFramesForwardThenOddOnesBack) {
    struct {
        int32_t count;
        std::vector<int32_t> order;
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {10, {0, 2, 4, 6, 8, 9, 7, 5, 3, 1}},
        {63, {}},
    };
    for (int32_t f = 0; f <= 62; f += 2) cases[3].order.push_back(f);
    for (int32_t f = 61; f >= 1; f -= 2) cases[3].order.push_back(f);
    for (auto &c : cases) {
        ASSERT_EQ(static_cast<int32_t>(c.order.size()), c.count);
        for (int32_t k = 0; k < c.count; k++)
            EXPECT_EQ(video_cycle_frame(k, c.count), c.order[k]) << "count " << c.count << " k " << k;
    }
    // A remainder left negative by a far backwards step stays in the clip.
    EXPECT_EQ(video_cycle_frame(-1.0, 10.0), 1);
}

TEST_F(Video, AdvanceKeepsTheDoubleOrderAndWrapsBelowZero) {
    struct Case {
        const char *what;
        float spd, dir, pos;
        int32_t last, time;
        float expect;
    } cases[] = {
        {"first call at 40", 1.0f, 1.0f, 0.0f, 0, 40, 1.0f},
        {"repeated time", 1.0f, 1.0f, 3.5f, 500, 500, 3.5f},
        {"backwards without wrap", 1.0f, -1.0f, 5.0f, 0, 40, 4.0f},
        {"reverse wrap", 1.0f, -1.0f, 0.2f, 0, 20, 9999.7001953125f},
        // Each of these comes out different when done in float, with
        // 0.025 x elapsed first, or rounded before the add.
        {"double not float", 1.0f, 1.0f, 0.1f, 100, 117, 0.5249999761581421f},
        {"speed first", 0.3f, 1.0f, 0.0f, 0, 33, 0.2475000023841858f},
        {"speed first 2", 0.9f, 1.0f, 0.0f, 0, 60, 1.350000023841858f},
        {"add in double", 0.7f, 1.0f, 0.1f, 0, 17, 0.39750000834465027f},
        {"negative elapsed", 1.0f, 1.0f, 2.0f, 100, 60, 1.0f},
    };
    for (auto &c : cases) {
        Clip clip(10);
        video_spd = c.spd;
        video_dir = c.dir;
        video_set_previous_time(c.last);
        clip.rec.position = c.pos;
        show_video(frame.data(), &clip.rec, c.time, 16);
        EXPECT_EQ(clip.rec.position, c.expect) << c.what;
        EXPECT_EQ(video_previous_time(), c.time) << c.what;
    }
}

TEST_F(Video, ControlsTurnRewindAndSetSpeed) {
    Clip clip(10);
    clip.rec.position = 7.25f;
    video_zero_frame(&clip.rec);
    EXPECT_EQ(clip.rec.position, 0.0f);
    video_turn_direction();
    EXPECT_EQ(video_dir, -1.0f);
    video_turn_direction();
    EXPECT_EQ(video_dir, 1.0f);
    set_video_spd(2.0f);
    show_video(frame.data(), &clip.rec, 40, 16);
    EXPECT_EQ(clip.rec.position, 2.0f);
}

TEST_F(Video, LastTimeIsSharedBetweenClips) {
    Clip a(10), b(20);
    show_video(frame.data(), &a.rec, 100, 16);
    show_video(frame.data(), &b.rec, 140, 16);
    EXPECT_EQ(a.rec.position, 2.5f);
    EXPECT_EQ(b.rec.position, 1.0f);
}

TEST_F(Video, OverwriteCrossFadesTheTwoEnclosingFrames) {
    struct Case {
        float pos;
        int32_t lo, hi;    // frames blended
        uint8_t wlo, whi;  // weight of a lit pixel from each
    } cases[] = {
        {1.0f, 2, 2, 254, 0},
        {3.5f, 6, 8, 127, 127},
        {3.25f, 6, 8, 190, 63},
        {9.5f, 1, 0, 127, 127},
        {9999.7001953125f, 1, 0, 76, 177},
        // 254 x this fraction is just below 1 exactly, 1 in single precision.
        {0.003937007859349251f, 0, 2, 253, 1},
    };
    for (auto &c : cases) {
        Clip clip(10);
        clip.rec.position = c.pos;
        std::fill(frame.begin(), frame.end(), 99);
        show_video(frame.data(), &clip.rec, 0, 16);
        for (int32_t x = 0; x < 320; x++) {
            int32_t byte = x / 8;
            int32_t want = (byte == c.lo ? c.wlo : 0) + (byte == c.hi ? c.whi : 0);
            ASSERT_EQ(frame[x], want) << "position " << c.pos << " column " << x;
        }
        for (int32_t i = 320; i < 320 * 200; i++) ASSERT_EQ(frame[i], 0) << "position " << c.pos << " pixel " << i;
    }
}

TEST_F(Video, BitKOfByteBIsPixel8bPlusK) {
    std::vector<uint8_t> data(video_frame_bytes, 0);
    data[5 * 40 + 3] = 0x82;
    video_record rec = {0.0f, "", data.data(), 1};
    show_video(frame.data(), &rec, 0, 1);
    for (int32_t i = 0; i < 320 * 200; i++) {
        bool lit = i == 5 * 320 + 25 || i == 5 * 320 + 31;
        ASSERT_EQ(frame[i], lit ? 254 : 0) << "pixel " << i;
    }
}

TEST_F(Video, AddModeSumsOntoTheFrameAndCapsAt255) {
    struct Case {
        float pos;
        uint8_t below;
        uint8_t lit_from_frame2, unlit;  // frame 2 lights byte 2 of row 0 when pos = 1
    } cases[] = {
        {1.0f, 200, 255, 200},
        {1.0f, 1, 255, 1},
        {1.0f, 0, 254, 0},
        {3.5f, 100, 100, 100},  // frames 6 and 8: byte 2 unlit there
    };
    for (auto &c : cases) {
        Clip clip(10);
        clip.rec.position = c.pos;
        std::fill(frame.begin(), frame.end(), c.below);
        show_video(frame.data(), &clip.rec, 0, 0);
        EXPECT_EQ(frame[16], c.lit_from_frame2) << c.pos << " over " << int(c.below);
        EXPECT_EQ(frame[320 * 100 + 16], c.unlit);
    }
    // Half weight from each of frames 6 and 8 over 100: 227, below the cap.
    Clip clip(10);
    clip.rec.position = 3.5f;
    std::fill(frame.begin(), frame.end(), 100);
    show_video(frame.data(), &clip.rec, 0, 0);
    EXPECT_EQ(frame[6 * 8], 227);
    EXPECT_EQ(frame[8 * 8], 227);
}

// Busy frames over a busy picture, in both modes, at fractions that make
// every lane of a word reach the cap or stop short of it, also through a
// destination that does not start on a word: every pixel must be the sum of
// its two weighted bits (plus the old pixel, capped, in add mode).
TEST_F(Video, EveryPixelIsItsWeightedBitsOnABusyPicture) {
    std::vector<uint8_t> data(2 * video_frame_bytes);
    uint32_t seed = 99;
    for (uint8_t &b : data) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case {
        float pos;
        int32_t mode;
        size_t shift;  // bytes between a word boundary and the destination
    } cases[] = {
        {0.5f, 0, 0}, {0.25f, 0, 0}, {0.0f, 0, 0}, {0.9f, 0, 0}, {0.5f, 1, 0}, {0.7f, 1, 0}, {0.3f, 0, 1}, {0.3f, 1, 3},
    };
    for (const Case &c : cases) {
        video_record rec = {c.pos, "", data.data(), 2};
        std::vector<uint8_t> pic(320 * 200 + 8);
        for (uint8_t &p : pic) p = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        alignas(4) static uint8_t dst[320 * 200 + 8];
        std::copy(pic.begin(), pic.end(), dst);
        show_video(dst + c.shift, &rec, 0, c.mode);
        const double p = rec.position;
        const uint8_t *lo = data.data() + video_frame_bytes * video_cycle_frame(std::fmod(std::floor(p), 2.0), 2.0);
        const uint8_t *hi = data.data() + video_frame_bytes * video_cycle_frame(std::fmod(std::ceil(p), 2.0), 2.0);
        for (int32_t i = 0; i < 320 * 200; i++) {
            const int32_t bit = i % 8, byte = i / 8;
            int32_t want = video_weighted_pixel(lo[byte] >> bit & 1, hi[byte] >> bit & 1);
            if (c.mode == 0) want = std::min(255, want + pic[c.shift + i]);
            ASSERT_EQ(dst[c.shift + i], want) << "position " << c.pos << " mode " << c.mode << " pixel " << i;
        }
        EXPECT_EQ(dst[c.shift + 320 * 200], pic[c.shift + 320 * 200]) << "past the frame";
    }
}

// The levels handed to a caller that adds the picture itself: each lane of
// a nibble pair's word is the weighted pixel of its two bits, and the
// frames are the two that show_video blends.
TEST_F(Video, NibbleLevelsAreTheWeightedBitsOfBothFrames) {
    for (float pos : {1.0f, 3.5f, 3.25f, 7.9f}) {
        Clip clip(10);
        clip.rec.position = pos;
        const uint8_t *lo = nullptr, *hi = nullptr;
        ASSERT_TRUE(video_prepare(&clip.rec, 0, &lo, &hi));
        const double p = clip.rec.position;
        EXPECT_EQ(lo, clip.data.data() + video_frame_bytes * video_cycle_frame(std::floor(p), 10.0)) << pos;
        EXPECT_EQ(hi, clip.data.data() + video_frame_bytes * video_cycle_frame(std::fmod(std::ceil(p), 10.0), 10.0))
            << pos;
        const uint32_t *levels = video_nibble_levels();
        ASSERT_NE(levels, nullptr);
        for (uint32_t n = 0; n < 256; n++) {
            uint8_t lanes[4];
            std::memcpy(lanes, &levels[n], 4);
            for (int k = 0; k < 4; k++)
                ASSERT_EQ(lanes[k], video_weighted_pixel(n >> k & 1, n >> (4 + k) & 1))
                    << "position " << pos << " entry " << n << " lane " << k;
        }
    }
}

TEST_F(Video, FarBackwardsStepStaysInsideTheClip) {
    Clip clip(10);
    video_dir = -1.0f;
    show_video(frame.data(), &clip.rec, 400040, 16);  // -10001 frames, one wrap leaves -1
    EXPECT_EQ(clip.rec.position, -1.0f);
    EXPECT_EQ(frame[8 * 1], 254);  // step 9 of the cycle: frame 1
}

TEST_F(Video, ClipWithoutFramesOnlyAdvancesTheClock) {
    video_record empty = {0.0f, "", nullptr, 0};
    std::fill(frame.begin(), frame.end(), 7);
    show_video(frame.data(), &empty, 80, 16);
    EXPECT_EQ(video_previous_time(), 80);
    for (uint8_t p : frame) ASSERT_EQ(p, 7);
    const uint8_t *lo, *hi;
    EXPECT_FALSE(video_prepare(&empty, 120, &lo, &hi));
    EXPECT_EQ(video_previous_time(), 120);
}

// The loader: files of whole frames, a partial trailing frame, and the
// failures that must leave the record empty.
class VideoFile : public ::testing::Test {
protected:
    std::string path(const char *name) { return ::testing::TempDir() + "orvalis_video_" + name; }
    std::string write(const char *name, size_t bytes) {
        std::string p = path(name);
        FILE *f = std::fopen(p.c_str(), "wb");
        for (size_t i = 0; i < bytes; i++) std::fputc(static_cast<int>((i * 7 + i / 8000) & 0xff), f);
        std::fclose(f);
        return p;
    }
    std::string captured_load(video_record *rec, const std::string &p, int32_t *result) {
        ::testing::internal::CaptureStdout();
        *result = load_video(rec, p.c_str());
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(VideoFile, LoadsWholeFramesAndIgnoresAPartialTail) {
    struct {
        const char *name;
        size_t bytes;
        int32_t frames;
    } cases[] = {
        {"whole", 3 * 8000, 3},
        {"partial", 2 * 8000 + 100, 2},
        {"short", 100, 0},
    };
    for (auto &c : cases) {
        std::string p = write(c.name, c.bytes);
        video_record rec = {4.5f, "clip", nullptr, 99};
        int32_t ok = 0;
        EXPECT_EQ(captured_load(&rec, p, &ok), "") << c.name;
        EXPECT_EQ(ok, 1) << c.name;
        EXPECT_EQ(rec.frame_count, c.frames) << c.name;
        EXPECT_EQ(rec.position, 4.5f);
        EXPECT_STREQ(rec.name, "clip");
        ASSERT_NE(rec.frames, nullptr) << c.name;
        for (size_t i = 0; i < c.bytes; i++) ASSERT_EQ(rec.frames[i], (i * 7 + i / 8000) & 0xff) << c.name << " " << i;
        EXPECT_EQ(file_size(p.c_str()), static_cast<int64_t>(c.bytes));
        std::free(const_cast<uint8_t *>(rec.frames));  // the show keeps its clips; a test need not
        std::remove(p.c_str());
    }
}

TEST_F(VideoFile, UnreadableFileIsReportedAndLeavesTheRecordEmpty) {
    // A directory opens but has no size to read; a sparse file past the
    // limit must be refused before anything is allocated.
    std::string huge = path("huge");
    FILE *f = std::fopen(huge.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), video_file_max_bytes + 1), 0);
    std::fclose(f);
    struct {
        std::string path, message;
    } cases[] = {
        {path("missing_file"), "    error opening " + path("missing_file") + "!\n"},
        {::testing::TempDir(), "    error opening " + ::testing::TempDir() + ": not a regular file!\n"},
        {huge, "    error opening " + huge + ": 1073741825 bytes, more than the 1073741824 a clip may have!\n"},
    };
    for (auto &c : cases) {
        video_record rec = {1.5f, "", reinterpret_cast<const uint8_t *>("x"), 12};
        int32_t ok = 1;
        EXPECT_EQ(captured_load(&rec, c.path, &ok), c.message);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(rec.frames, nullptr);
        EXPECT_EQ(rec.frame_count, 0);
        EXPECT_EQ(rec.position, 1.5f);
    }
    std::remove(huge.c_str());
    std::vector<std::string> paths = {path("missing_file")};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(file_size(paths[0].c_str()), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "    error opening " + paths[0] + "!\n");
}

}  // namespace
