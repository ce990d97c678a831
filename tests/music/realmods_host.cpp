// Real modules that nobody on the project wrote: every one passes the check,
// loads, and plays through the player and the mixer (run this in the
// sanitizer build too); their order/row/tick sequences match what the
// modules describe and what a reference player does.
#include "music/loader.h"
#include "music/modcheck.h"
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include "sound/slots.h"
#include "tests/music/songfix.h"
#include "tests/support/paths.h"
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#ifdef ORVALIS_HAVE_LIBXMP
#include <xmp.h>
#endif

// The modules lie beside the project, not in it: a clone on its own skips.
#define NEED_MODULES() \
    if (shared_modules_dir().empty()) GTEST_SKIP() << "no ../shared/modules beside the project"

static std::vector<std::string> module_files() {
    std::vector<std::string> out;
    for (auto &e : std::filesystem::directory_iterator(shared_modules_dir()))
        if (e.path().extension() == ".mod") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The file in a buffer of exactly its size plus the guard bytes that the
// mixer may read past the last sample.
static std::vector<uint8_t> read_module(const std::string &path, uint32_t &size) {
    std::vector<uint8_t> file = read_all(path);
    size = (uint32_t)file.size();
    return pt_guardedcopy(file.data(), size);
}

TEST(RealModules, CheckLoadAndPlayThroughTheMixer) {
    NEED_MODULES();
    auto files = module_files();
    ASSERT_GE(files.size(), 30u);
    static int16_t out[1075];
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        uint32_t size;
        std::vector<uint8_t> img = read_module(path, size);
        ASSERT_EQ(pt_checkmod(img.data(), size), 1) << pt_errorstr;
        sd_mix_setfunctions();
        sd_mix_init(44100);
        sd_setmainvolume(64);
        ASSERT_EQ(pt_takemod(img.data()), 1);
        pt_init();
        int64_t energy = 0;
        for (int t = 0; t < 3000; t++) {
            pt_play();
            sd_mix_mono(out, 1075, 1);
            for (int16_t v : out) energy += v < 0 ? -v : v;
        }
        EXPECT_GT(energy, 0) << "nothing was heard";
    }
}

// (pattern, row) runs: the row that the player reads, for how many ticks.
struct Run {
    int pattern, row, ticks;
};

static std::vector<Run> runs(const std::string &file, int ticks) {
    uint32_t size;
    std::vector<uint8_t> img = read_module(shared_modules_dir() + "/" + file, size);
    static std::vector<uint8_t> keep;
    keep = img;
    rec_install();
    std::vector<Run> out;
    if (!pt_checkmod(keep.data(), size) || !pt_takemod(keep.data())) return out;
    pt_init();
    pt_protracker = 1;
    for (int t = 0; t < ticks; t++) {
        pt_play();
        // a row starts at a tick 0 that calls the slots; the ticks that a
        // pattern delay holds call none
        bool starts = pt_vbcount == 0 && !rec_log.empty();
        rec_log.clear();
        int row = fix_playedrow();
        if (!out.empty() && out.back().pattern == pt_curpattern && out.back().row == row && !starts)
            out.back().ticks++;
        else
            out.push_back({pt_curpattern, row, 1});
    }
    pt_protracker = 0;
    return out;
}

static std::string text(const std::vector<Run> &v) {
    std::string s;
    for (auto r : v) s += std::to_string(r.pattern) + "." + std::to_string(r.row) + "x" + std::to_string(r.ticks) + " ";
    return s;
}

// Each case read off the module's patterns (speed 6 throughout), played by
// ProTracker's rules, which these modules were written to test.
TEST(RealModules, SequencesTheModulesDescribe) {
    NEED_MODULES();
    // Order 0 row 0 holds D16, D08, B01: the jump drops the breaks to its
    // left, so order 1 starts at row 0; its row 4 holds D16, B01, D04, a
    // jump to its own row 4 for ever.
    EXPECT_EQ(text(runs("PatternJump.mod", 48)),
              text({{0, 0, 6}, {1, 0, 6}, {1, 1, 6}, {1, 2, 6}, {1, 3, 6}, {1, 4, 6}, {1, 4, 6}, {1, 4, 6}}));
    // E60 at row 0, D00 at row 3 to order 1, whose B00 + D04 return to row 4;
    // E61 at row 5 loops once to row 0; the second pass goes on past row 5.
    EXPECT_EQ(text(runs("PatLoop-Break.mod", 90)), text({{0, 0, 6},
                                                         {0, 1, 6},
                                                         {0, 2, 6},
                                                         {0, 3, 6},
                                                         {1, 0, 6},
                                                         {0, 4, 6},
                                                         {0, 5, 6},
                                                         {0, 0, 6},
                                                         {0, 1, 6},
                                                         {0, 2, 6},
                                                         {0, 3, 6},
                                                         {1, 0, 6},
                                                         {0, 4, 6},
                                                         {0, 5, 6},
                                                         {0, 6, 6}}));
    // Row 1 holds EE2 and D00: three rounds of six ticks, and the delayed
    // break skips its target row 0 of order 1; D00 at its row 3 wraps the
    // song to order 0.
    EXPECT_EQ(text(runs("DelayBreak.mod", 48)),
              text({{0, 0, 6}, {0, 1, 18}, {1, 1, 6}, {1, 2, 6}, {1, 3, 6}, {0, 0, 6}}));
}

#ifdef ORVALIS_HAVE_LIBXMP
// libxmp, in its ProTracker mode, as the reference for the (pattern, row)
// of every tick until it reports the song's end or its first loop. The one
// known difference: F00 holds the row here, where libxmp ignores it.
TEST(RealModules, SameRowSequenceAsAReferencePlayer) {
    NEED_MODULES();
    for (const std::string &path : module_files()) {
        SCOPED_TRACE(path);
        uint32_t size;
        std::vector<uint8_t> img = read_module(path, size);
        xmp_context ctx = xmp_create_context();
        ASSERT_EQ(xmp_load_module_from_memory(ctx, img.data(), size), 0);
        xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
        ASSERT_EQ(xmp_start_player(ctx, 44100, 0), 0);
        xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
        rec_install();
        ASSERT_EQ(pt_checkmod(img.data(), size), 1);
        ASSERT_EQ(pt_takemod(img.data()), 1);
        pt_init();
        pt_protracker = 1;
        xmp_frame_info fi;
        int t = 0, mismatches = 0;
        for (; t < 60000 && mismatches < 3; t++) {
            if (xmp_play_frame(ctx) != 0) break;
            xmp_get_frame_info(ctx, &fi);
            if (fi.loop_count > 0) break;
            pt_play();
            rec_log.clear();
            if (pt_vbtempo == 0) break;
            if (pt_curpattern != fi.pattern || fix_playedrow() != fi.row) {
                ADD_FAILURE() << "tick " << t << ": pattern " << pt_curpattern << " row " << fix_playedrow()
                              << ", libxmp pattern " << fi.pattern << " row " << fi.row;
                mismatches++;
            }
        }
        pt_protracker = 0;
        EXPECT_GT(t, 30);
        xmp_end_player(ctx);
        xmp_release_module(ctx);
        xmp_free_context(ctx);
    }
}
#endif
