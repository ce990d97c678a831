// The soak: the period it finds, the repeat check, and an hour of the song.
#include "assets/assets.h"
#include "music/loader.h"
#include "tests/support/modbuilder.h"
#include "tools/modfile.h"
#include "tools/soak.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
std::vector<uint8_t> with_guard(const std::vector<uint8_t> &img) {
    return pt_guardedcopy(img.data(), (uint32_t)img.size());
}

mb_module patterns(int songlen, int restart, std::vector<std::map<int, std::string>> p) {
    mb_module m;
    m.samples[1] = mb_smp(300, 64, 0, 20, 100);
    m.songlen = songlen;
    m.restart = restart;
    m.order.clear();
    for (int i = 0; i < (int)p.size(); i++) m.order.push_back(i);
    m.patterns = p;
    return m;
}
}  // namespace

TEST(Soak, FindsTheSongsPeriodAndChecksEveryPass) {
    // The loop's position is entered at first, second and third; the period
    // is third - second, the first pass is second - first.
    struct Case {
        const char *what;
        mb_module m;
        uint64_t first, second, third;
    } cases[] = {
        {"one pattern", patterns(1, 0, {{{0, "C-2 01 000"}}}), 0, 384, 768},
        // Speed 3 from pattern 2 on carries into the repeats of pattern 1.
        {"restart at order 1", patterns(3, 1, {{{0, "C-2 01 000"}}, {{0, "D-2 01 000"}}, {{0, "E-2 01 F03"}}}), 384,
         384 + 384 + 192, 960 + 192 + 192},
        // Rows 0..16 of pattern 0, then 8..63 of pattern 1.
        {"pattern break", patterns(2, 0, {{{0, "C-2 01 000"}, {16, "--- 00 D08"}}, {{0, "D-2 01 000"}}}), 0,
         (17 + 56) * 6, 2 * (17 + 56) * 6},
        // Rows 60..63 of pattern 1 are played twice through an E6 loop.
        {"pattern loop", patterns(2, 0, {{{0, "C-2 01 000"}}, {{60, "--- 00 E60"}, {63, "--- 00 E61"}}}), 0,
         (64 + 68) * 6, 2 * (64 + 68) * 6},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> img = with_guard(mb_build(c.m));
        soak_report r;
        std::string err;
        EXPECT_TRUE(soak_run(img.data(), 120.0, &r, &err)) << err;
        EXPECT_EQ(r.loop_start, c.second);
        EXPECT_EQ(r.period, c.third - c.second);
        EXPECT_EQ(r.first_pass, c.second - c.first);
        EXPECT_EQ(r.mismatches, 0u);
        EXPECT_EQ(r.misplaced, 0u);
        EXPECT_EQ(r.ticks, r.frames / 1075 + (r.frames % 1075 != 0));
        EXPECT_EQ(r.passes, (r.ticks - c.second) / (c.third - c.second));
    }
}

TEST(Soak, ASongThatStopsMovingFails) {
    std::vector<uint8_t> img = with_guard(mb_build(patterns(1, 0, {{{0, "C-2 01 000"}, {5, "--- 00 F00"}}})));
    soak_report r;
    std::string err;
    EXPECT_FALSE(soak_run(img.data(), 60.0, &r, &err));
    EXPECT_EQ(r.period, 0u);
    EXPECT_NE(err.find("did not come back"), std::string::npos) << err;
}

// A day of the embedded song through the live callback (about 10 s); an
// hour under the sanitizers and under qemu, which run it many times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(ORVALIS_CROSS)
constexpr double soak_test_seconds = 3600.0;
#else
constexpr double soak_test_seconds = soak_full_seconds;
#endif

TEST(Soak, TheLoopingSongRepeatsExactlyForHours) {
    std::vector<uint8_t> img(formula3, formula3 + formula3_size);
    img = with_guard(img);
    soak_report r;
    std::string err;
    EXPECT_TRUE(soak_run(img.data(), soak_test_seconds, &r, &err)) << err;
    // The song comes back as it started: its first pass is checked too.
    EXPECT_GT(r.period, 0u);
    EXPECT_EQ(r.loop_start, r.period);
    EXPECT_EQ(r.first_pass, r.period);
    EXPECT_EQ(r.passes, (uint64_t)(soak_test_seconds * 44100 / 1075 - r.period) / r.period);
    EXPECT_EQ(r.mismatches, 0u);
    EXPECT_EQ(r.misplaced, 0u);
    EXPECT_LE(r.anon_end_kb - r.anon_start_kb, soak_growth_kb);
}
