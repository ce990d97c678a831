// Real modules played by ProTracker's rules against libxmp in its ProTracker
// mode: after every tick, each channel's period and volume as the player
// last sent them must equal the reference's on at least 99% of the
// channel-ticks of every set of modules. The modules are those of the
// project's shared set and of a few Debian game packages, which
// scripts/gamemods.sh puts into the build tree (test.sh runs it); a set that
// is absent is skipped.
#include "music/loader.h"
#include "music/modcheck.h"
#include "music/player.h"
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include "sound/slots.h"
#include "tests/support/paths.h"
#include "tools/slotlog.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifdef ORVALIS_HAVE_LIBXMP
#include <xmp.h>
#endif

namespace {
std::vector<std::string> mods_in(const std::string &dir) {
    std::vector<std::string> out;
    if (dir.empty() || !std::filesystem::is_directory(dir)) return out;
    for (auto &e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".mod") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct agreement {
    long ticks = 0;  // channel-ticks compared
    long same = 0;
};

#ifdef ORVALIS_HAVE_LIBXMP
// The modules of one set, each until libxmp reports its end or its first
// loop (at most 20000 ticks). ORVALIS_PERTICK_VERBOSE=N prints the first N
// differences of each module.
agreement compare(const std::vector<std::string> &files) {
    agreement all;
    const char *verbose_env = std::getenv("ORVALIS_PERTICK_VERBOSE");
    int verbose = verbose_env ? std::atoi(verbose_env) : 0;
    for (const std::string &path : files) {
        std::vector<uint8_t> file = read_all(path);
        if (!pt_checkmod(file.data(), (uint32_t)file.size())) continue;
        std::vector<uint8_t> img = pt_guardedcopy(file.data(), (uint32_t)file.size());
        xmp_context ctx = xmp_create_context();
        if (xmp_load_module_from_memory(ctx, file.data(), (long)file.size()) != 0) {
            xmp_free_context(ctx);
            continue;
        }
        xmp_start_player(ctx, 44100, 0);
        xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
        sd_mix_setfunctions();
        sd_mix_init(44100);
        slotlog_install();
        pt_reset();
        EXPECT_EQ(pt_takemod(img.data()), 1) << path;
        pt_init();
        pt_protracker = 1;
        mix_endsilent = 1;
        agreement mod;
        uint64_t carry = 0;
        int shown = 0;
        xmp_frame_info fi;
        for (int t = 0; t < 20000; t++) {
            if (xmp_play_frame(ctx) != 0) break;
            xmp_get_frame_info(ctx, &fi);
            if (fi.loop_count > 0) break;
            pt_play();
            if (pt_vbtempo == 0) break;
            for (int ch = 0; ch < pt_channels && ch < fi.virt_channels; ch++) {
                const xmp_channel_info &ci = fi.channel_info[ch];
                double ref_period = ci.period / 4096.0;
                if (ref_period == 0.0 && slotlog_period[ch] == 0) continue;  // nothing played yet
                // A voice whose sample has ended is silent until restarted.
                bool ended = mix_active[ch].data == mix_silence && !mix_voices[ch].poschanged;
                int vol = ended ? 0 : slotlog_volume[ch];
                // The reference works finetuned periods out by formula where the
                // player reads ProTracker's rounded table: a quarter of a
                // percent (a 24th of a semitone) apart counts as the same.
                double off = std::fabs(ref_period - slotlog_period[ch]);
                bool same = (off < 1.0 || off <= ref_period * 0.0025) && ci.volume == vol;
                mod.ticks++;
                mod.same += same;
                if (!same && shown < verbose) {
                    shown++;
                    std::printf("  %s tick %d pos %d row %d frame %d ch %d: period %d vol %d, libxmp %.2f %d\n",
                                path.c_str(), t, fi.pos, fi.row, fi.frame, ch, slotlog_period[ch], vol, ref_period,
                                ci.volume);
                }
            }
            // The tick's sound, 2.5 / tempo seconds, after the comparison: the
            // reference, too, sees a sample end at the tick after it ends.
            carry += 44100 * 5;
            int frames = (int)(carry / (2 * (uint64_t)pt_bpmtempo));
            carry -= (uint64_t)frames * 2 * (uint64_t)pt_bpmtempo;
            static int16_t sound[20480];
            sd_mix_mono(sound, frames, 1);
        }
        pt_protracker = 0;
        mix_endsilent = 0;
        xmp_end_player(ctx);
        xmp_release_module(ctx);
        xmp_free_context(ctx);
        std::printf("%-50s %6.2f %% of %ld channel-ticks\n", std::filesystem::path(path).filename().c_str(),
                    mod.ticks ? 100.0 * mod.same / mod.ticks : 100.0, mod.ticks);
        all.ticks += mod.ticks;
        all.same += mod.same;
    }
    return all;
}
#endif

void expect_agreement(const std::vector<std::string> &files) {
#ifndef ORVALIS_HAVE_LIBXMP
    GTEST_SKIP() << "libxmp, the reference player, is not installed";
#else
    agreement a = compare(files);
    ASSERT_GT(a.ticks, 1000);
    double share = (double)a.same / (double)a.ticks;
    std::printf("all: %.2f %% of %ld channel-ticks\n", 100.0 * share, a.ticks);
    EXPECT_GE(share, 0.99);
#endif
}
}  // namespace

// The songs of the shared set; its other modules each probe one corner of
// one command, and sundance.mod is played by Scream Tracker's rules there.
TEST(RealModules, ChannelsTickByTickAsAReferencePlayerOnTheSharedSongs) {
    if (shared_modules_dir().empty()) GTEST_SKIP() << "no ../shared/modules beside the project";
    std::vector<std::string> files;
    for (const char *name :
         {"LexstacyTheme.mod", "blue_damage.mod", "condom_corruption.mod", "flowerpower.mod", "klisje_paa_klisje.mod",
          "listen.mod", "nebulos.mod", "ode2ptk.mod", "ponylips.mod", "reborning.mod", "space_traveller_2.mod"})
        files.push_back(shared_modules_dir() + "/" + name);
    expect_agreement(files);
}

TEST(RealModules, ChannelsTickByTickAsAReferencePlayerOnGameModules) {
    std::vector<std::string> files = mods_in(binary_dir() + "/gamemods");
    if (files.empty()) GTEST_SKIP() << "no modules in the build's gamemods/ (scripts/gamemods.sh fills it)";
    expect_agreement(files);
}
