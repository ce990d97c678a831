// The generated media as linked into the show: image layouts, the texture's
// seamless tiling, where the lettering's ink lies, the clips' motion in the
// player's back-and-forth order, and a generator that always writes the
// same bytes.
#include "assets/assets.h"
#include "tests/support/paths.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string make_temp_dir() {
    std::string pattern = testing::TempDir() + "gen_media_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    const char *dir = mkdtemp(buf.data());
    return dir ? dir : "";
}

// Runs a shell command; its exit status, with stderr left in *err.
int run(const std::string &cmd, std::string *err) {
    // One name per test: ctest runs the tests of this file side by side.
    std::string err_path = testing::TempDir() + "gen_media_stderr_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    int status = std::system((cmd + " 2>" + err_path).c_str());
    std::vector<uint8_t> e = read_file(err_path);
    *err = std::string(e.begin(), e.end());
    std::remove(err_path.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string gen_media() { return binary_dir() + "/bin/gen_media"; }

struct image_case {
    const char *file;
    const uint8_t *data;
    int32_t size, width, height;
};

const image_case images[] = {
    {"texture.tga", texture, 65580, 256, 256},
    {"texts.tga", texts, 69803, 207, 337},
};

TEST(MediaImages, HeaderFooterAndSizeMatchTheGreyTgaLayout) {
    for (const image_case &c : images) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(c.size, 18 + c.width * c.height + 26);
        const uint8_t header[18] = {0,
                                    0,
                                    3,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    (uint8_t)(c.width & 255),
                                    (uint8_t)(c.width >> 8),
                                    (uint8_t)(c.height & 255),
                                    (uint8_t)(c.height >> 8),
                                    8,
                                    0x20};
        EXPECT_EQ(0, std::memcmp(c.data, header, 18));
        const uint8_t *footer = c.data + 18 + c.width * c.height;
        const uint8_t zeros[8] = {};
        EXPECT_EQ(0, std::memcmp(footer, zeros, 8));
        EXPECT_EQ(0, std::memcmp(footer + 8, "TRUEVISION-XFILE.\0", 18));
        // What is linked in is exactly the generated file.
        std::vector<uint8_t> file = read_file(media_dir() + "/" + c.file);
        ASSERT_EQ(file.size(), (size_t)c.size);
        EXPECT_EQ(0, std::memcmp(file.data(), c.data, c.size));
    }
}

TEST(MediaClips, FileHoldsEveryFrameOfTheTenClips) {
    int32_t frames = 0;
    for (int32_t n : video_clip_frames) frames += n;
    EXPECT_EQ(frames, 573);
    std::vector<uint8_t> file = read_file(media_dir() + "/clips.bin");
    ASSERT_EQ(file.size(), (size_t)frames * 8000);
    EXPECT_EQ(0, std::memcmp(file.data(), orvalis_clips, file.size()));
}

// ---- texture ----

uint8_t texel(int32_t x, int32_t y) { return texture[18 + (y & 255) * 256 + (x & 255)]; }

TEST(MediaTexture, TilesWithoutSeamsBothWays) {
    // Differences across the wrap (column 255 to 0, row 255 to 0) look like
    // differences between any other neighbours.
    int64_t inner_x = 0, inner_y = 0, wrap_x = 0, wrap_y = 0;
    for (int32_t a = 0; a < 256; a++) {
        for (int32_t b = 0; b < 255; b++) {
            inner_x += std::abs(texel(b + 1, a) - texel(b, a));
            inner_y += std::abs(texel(a, b + 1) - texel(a, b));
        }
        wrap_x += std::abs(texel(0, a) - texel(255, a));
        wrap_y += std::abs(texel(a, 0) - texel(a, 255));
    }
    double mean_x = inner_x / (256.0 * 255), mean_y = inner_y / (256.0 * 255);
    EXPECT_LE(wrap_x / 256.0, 2 * mean_x + 1);
    EXPECT_LE(wrap_y / 256.0, 2 * mean_y + 1);
    // Soft: neighbours differ a little, not by much.
    EXPECT_GT(mean_x, 0.3);
    EXPECT_LT(mean_x, 8.0);
    EXPECT_GT(mean_y, 0.3);
    EXPECT_LT(mean_y, 8.0);
}

TEST(MediaTexture, RunsFromBlackToLightGrey) {
    const uint8_t *px = texture + 18;
    uint8_t lo = *std::min_element(px, px + 65536), hi = *std::max_element(px, px + 65536);
    EXPECT_EQ(lo, 0);
    EXPECT_GE(hi, 160);
    EXPECT_LE(hi, 235);
    // Clouds, not a few flat blobs: many grey levels in use.
    std::vector<bool> used(256, false);
    for (int32_t i = 0; i < 65536; i++) used[px[i]] = true;
    EXPECT_GT(std::count(used.begin(), used.end(), true), 150);
}

// ---- lettering ----

struct strip_case {
    int32_t first_col, last_col;  // columns the strip may ink
};

// The inked columns each strip's placements on screen allow.
const strip_case strips[11] = {
    {3, 189}, {4, 78}, {4, 46}, {3, 83}, {4, 65}, {3, 138}, {3, 47}, {3, 66}, {3, 147}, {3, 178}, {4, 205},
};

uint8_t ink(int32_t row, int32_t col) { return texts[18 + row * 207 + col]; }

TEST(MediaTexts, EveryStripInksOnlyItsRowsAndColumns) {
    ASSERT_EQ(text_strip_rows[0], 0);
    ASSERT_EQ(text_strip_rows[11], 335);
    for (int32_t s = 0; s < 11; s++) {
        SCOPED_TRACE(s);
        int32_t top = text_strip_rows[s], bottom = text_strip_rows[s + 1];
        int32_t left = 207, right = -1, greys = 0, full = 0;
        for (int32_t r = top; r < bottom; r++)
            for (int32_t c = 0; c < 207; c++) {
                uint8_t v = ink(r, c);
                if (!v) continue;
                left = std::min(left, c);
                right = std::max(right, c);
                greys += v < 255;
                full += v == 255;
            }
        ASSERT_GE(right, 0) << "strip has no lettering";
        EXPECT_GE(left, strips[s].first_col);
        EXPECT_LE(right, strips[s].last_col);
        // Lettering that fills its room, with anti-aliased edges.
        EXPECT_GE(right - left + 1, (strips[s].last_col - strips[s].first_col + 1) / 2);
        EXPECT_GT(greys, 20);
        EXPECT_GT(full, 50);
    }
}

TEST(MediaTexts, EdgeColumnsAndTheRowsAfterTheLastStripStayEmpty) {
    for (int32_t r = 0; r < 337; r++) {
        EXPECT_EQ(ink(r, 0), 0) << "row " << r;
        EXPECT_EQ(ink(r, 206), 0) << "row " << r;
    }
    for (int32_t r = 335; r < 337; r++)
        for (int32_t c = 0; c < 207; c++) EXPECT_EQ(ink(r, c), 0) << "row " << r << " col " << c;
}

// ---- clips ----

// The stored frame the player shows at step k of an n-frame clip: the even
// frames forward, then the odd ones backwards.
int32_t play_frame(int32_t k, int32_t n) { return 2 * k < n ? 2 * k : 2 * n - 2 * k - 1; }

const uint8_t *clip_frame(int32_t clip, int32_t f) { return videot[clip].frames + f * 8000; }

int32_t lit_pixels(const uint8_t *a) {
    int32_t n = 0;
    for (int32_t i = 0; i < 8000; i++) n += __builtin_popcount(a[i]);
    return n;
}

int32_t changed_pixels(const uint8_t *a, const uint8_t *b) {
    int32_t n = 0;
    for (int32_t i = 0; i < 8000; i++) n += __builtin_popcount(a[i] ^ b[i]);
    return n;
}

TEST(MediaClips, EveryFrameHoldsAPicture) {
    for (int32_t c = 0; c < 10; c++)
        for (int32_t f = 0; f < videot[c].frame_count; f++) {
            int32_t lit = lit_pixels(clip_frame(c, f));
            EXPECT_GT(lit, 64000 / 200) << "clip " << c << " frame " << f;
            EXPECT_LT(lit, 64000 * 95 / 100) << "clip " << c << " frame " << f;
        }
}

TEST(MediaClips, MoveSmoothlyInBackAndForthOrder) {
    for (int32_t c = 0; c < 10; c++) {
        SCOPED_TRACE(c);
        int32_t n = videot[c].frame_count;
        std::vector<int32_t> steps;
        for (int32_t k = 0; k < n; k++) {
            // Step n - 1 to 0 is where the loop closes.
            int32_t d = changed_pixels(clip_frame(c, play_frame(k, n)), clip_frame(c, play_frame((k + 1) % n, n)));
            EXPECT_GT(d, 64000 / 1000) << "step " << k << " stands still";
            EXPECT_LT(d, 64000 * 30 / 100) << "step " << k << " changes the picture wholesale";
            steps.push_back(d);
        }
        // No seam: no step much bigger than a typical one.
        std::vector<int32_t> sorted = steps;
        std::sort(sorted.begin(), sorted.end());
        int32_t median = sorted[n / 2];
        for (int32_t k = 0; k < n; k++) EXPECT_LE(steps[k], median * 5 / 2 + 64) << "step " << k;
    }
}

// Horizontal neighbours that differ in a frame read with bit k of a byte as
// pixel 8b + k (lsb_left) or as pixel 8b + 7 - k.
int32_t edges(const uint8_t *frame, bool lsb_left) {
    int32_t n = 0;
    for (int32_t y = 0; y < 200; y++) {
        int32_t prev = -1;
        for (int32_t x = 0; x < 320; x++) {
            int32_t bit = lsb_left ? (x & 7) : 7 - (x & 7);
            int32_t v = frame[y * 40 + x / 8] >> bit & 1;
            n += prev >= 0 && v != prev;
            prev = v;
        }
    }
    return n;
}

TEST(MediaClips, PixelsArePackedLeastSignificantBitLeftmost) {
    // Read the right way round, shapes continue across byte boundaries, so
    // there are fewer edges than when each byte is read mirrored.
    for (int32_t c = 0; c < 10; c++) {
        int64_t right = 0, mirrored = 0;
        for (int32_t f = 0; f < videot[c].frame_count; f++) {
            right += edges(clip_frame(c, f), true);
            mirrored += edges(clip_frame(c, f), false);
        }
        EXPECT_LT(right * 100, mirrored * 99) << "clip " << c;
    }
}

TEST(MediaClips, EachClipShowsSomethingElse) {
    for (int32_t a = 0; a < 10; a++)
        for (int32_t b = a + 1; b < 10; b++)
            EXPECT_GT(changed_pixels(clip_frame(a, 0), clip_frame(b, 0)), 64000 / 20) << a << " vs " << b;
}

// ---- the generator ----

TEST(MediaGenerator, WritesTheSameBytesEveryRun) {
#ifdef ORVALIS_CROSS
    GTEST_SKIP() << "the generator is a host program";
#endif
    std::string first = make_temp_dir(), second = make_temp_dir(), err;
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_EQ(run(gen_media() + " " + first, &err), 0) << err;
    ASSERT_EQ(run(gen_media() + " " + second, &err), 0) << err;
    for (const char *name : {"texture.tga", "texts.tga", "clips.bin"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> a = read_file(first + "/" + name), b = read_file(second + "/" + name);
        std::vector<uint8_t> built = read_file(media_dir() + "/" + name);
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b);
        EXPECT_TRUE(a == built);
        std::remove((first + "/" + name).c_str());
        std::remove((second + "/" + name).c_str());
    }
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(MediaGenerator, RefusesBadArgumentsWithAClearMessage) {
#ifdef ORVALIS_CROSS
    GTEST_SKIP() << "the generator is a host program";
#endif
    std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    struct bad_case {
        std::string args, message;
    } cases[] = {
        {"", "usage: gen_media OUTDIR [FONT]"},
        {dir + " /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf extra", "usage: gen_media OUTDIR [FONT]"},
        {dir + " " + dir + "/no-such-font.ttf", "cannot load the font"},
        {dir + " " + gen_media(), "cannot load the font"},
        {dir + "/no/such/dir", "is not a directory"},
        {gen_media(), "is not a directory"},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_NE(run(gen_media() + " " + c.args, &err), 0);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    std::remove(dir.c_str());
}

}  // namespace
