// modrender --protracker against reference players: the loudness of every
// song among the real modules (the OpenMPT test cases probe single commands
// and are left out) and of modules from Debian game packages, over the
// first minute, in 20-ms steps.
#include "music/loader.h"
#include "music/modcheck.h"
#include "tests/support/paths.h"
#include "tests/support/runmain.h"
#include "tools/modrender.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifdef ORVALIS_HAVE_LIBOPENMPT
#include <libopenmpt/libopenmpt.h>
#endif
#ifdef ORVALIS_HAVE_LIBXMP
#include <xmp.h>
#endif

namespace {
const char *const songs[] = {
    "LexstacyTheme.mod",     "blue_damage.mod", "condom_corruption.mod", "flowerpower.mod",
    "klisje_paa_klisje.mod", "listen.mod",      "nebulos.mod",           "ode2ptk.mod",
    "ponylips.mod",          "reborning.mod",   "space_traveller_2.mod", "sundance.mod",
};

// Root mean square of each 20-ms window.
struct envelope {
    int window, filled;
    double sum;
    std::vector<double> rms;
};

void add(envelope *e, int16_t v) {
    e->sum += (double)v * v;
    if (++e->filled == e->window) {
        e->rms.push_back(std::sqrt(e->sum / e->window));
        e->sum = 0.0;
        e->filled = 0;
    }
}

double correlation(const std::vector<double> &a, const std::vector<double> &b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; i++) ma += a[i], mb += b[i];
    ma /= (double)n, mb /= (double)n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; i++) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

#ifdef ORVALIS_HAVE_LIBOPENMPT
// Ours: modrender --protracker over the first minute.
std::vector<double> ours_envelope(const std::string &path) {
    // One name per test: ctest runs the tests of this file side by side.
    std::string wav =
        ::testing::TempDir() + "loudness_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
    std::string err;
    EXPECT_EQ(run_main(modrender_main, "modrender", {path, wav, "--protracker", "--seconds", "60"}, &err), 0) << err;
    std::vector<uint8_t> bytes = read_all(wav);
    envelope e = {882, 0, 0.0, {}};
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) add(&e, (int16_t)(bytes[i] | bytes[i + 1] << 8));
    return e.rms;
}

// libopenmpt cuts every tick to whole output frames; at 192 kHz the drift
// that builds up over the minute stays within a window. tracker tells
// whose rules it plays the module by.
std::vector<double> openmpt_envelope(const std::string &path, std::string *tracker) {
    std::vector<uint8_t> mod = read_all(path);
    openmpt_module *m = openmpt_module_create_from_memory2(mod.data(), mod.size(), openmpt_log_func_silent, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!m) return {};
    openmpt_module_set_render_param(m, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    const char *t = openmpt_module_get_metadata(m, "tracker");
    *tracker = t;
    openmpt_free_string(t);
    envelope ref = {3840, 0, 0.0, {}};
    int16_t buf[4096];
    for (long done = 0; done < 60L * 192000;) {
        size_t n = openmpt_module_read_mono(m, 192000, 4096, buf);
        if (n == 0) break;
        for (size_t k = 0; k < n; k++) add(&ref, buf[k]);
        done += (long)n;
    }
    openmpt_module_destroy(m);
    return ref.rms;
}
#endif

#ifdef ORVALIS_HAVE_LIBXMP
// libxmp in its ProTracker mode, drift-free: it too cuts every tick to whole
// frames, so each tick's frames are spread back over the tick's exact
// length, 2.5 / tempo seconds, and summed into 20-ms windows by time.
std::vector<double> libxmp_envelope(const std::string &path) {
    std::vector<uint8_t> mod = read_all(path);
    xmp_context ctx = xmp_create_context();
    std::vector<double> sums, counts;
    if (xmp_load_module_from_memory(ctx, mod.data(), (long)mod.size()) == 0 &&
        xmp_start_player(ctx, 48000, XMP_FORMAT_MONO) == 0) {
        xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
        xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
        double t = 0.0;
        xmp_frame_info fi;
        while (t < 60.0 && xmp_play_frame(ctx) == 0) {
            xmp_get_frame_info(ctx, &fi);
            const int16_t *smp = (const int16_t *)fi.buffer;
            int n = fi.buffer_size / 2;
            double len = 2.5 / fi.bpm;
            for (int k = 0; k < n; k++) {
                size_t w = (size_t)((t + len * k / n) / 0.02);
                if (w >= sums.size()) sums.resize(w + 1, 0.0), counts.resize(w + 1, 0.0);
                sums[w] += (double)smp[k] * smp[k];
                counts[w] += 1.0;
            }
            t += len;
        }
        xmp_end_player(ctx);
        xmp_release_module(ctx);
    }
    xmp_free_context(ctx);
    std::vector<double> rms;
    for (size_t w = 0; w + 1 < sums.size(); w++) rms.push_back(counts[w] ? std::sqrt(sums[w] / counts[w]) : 0.0);
    return rms;
}
#endif
}  // namespace

TEST(RealModules, ProTrackerLoudnessFollowsAReferencePlayer) {
    if (shared_modules_dir().empty()) GTEST_SKIP() << "no ../shared/modules beside the project";
#ifndef ORVALIS_HAVE_LIBOPENMPT
    GTEST_SKIP() << "libopenmpt, the reference player, is not installed";
#else
    for (const char *name : songs) {
        SCOPED_TRACE(name);
        std::string path = shared_modules_dir() + "/" + name, tracker;
        std::vector<double> ours = ours_envelope(path), ref = openmpt_envelope(path, &tracker);
        ASSERT_FALSE(ref.empty());
        bool protracker_rules = tracker.find("Scream Tracker") == std::string::npos;
        double r = correlation(ours, ref);
        std::printf("%-24s r = %.4f over %zu windows%s\n", name, r, std::min(ours.size(), ref.size()),
                    protracker_rules ? "" : " (the reference plays it by Scream Tracker's rules)");
        if (protracker_rules) {
            EXPECT_GE(r, 0.95);
        }
    }
#endif
}

// Modules from Debian game packages (scripts/gamemods.sh): wherever libxmp
// and libopenmpt, both drift-free, agree with each other (r >= 0.95), ours
// must agree with libopenmpt too.
TEST(RealModules, ProTrackerLoudnessOfGameModulesFollowsTheReferences) {
    std::vector<std::string> files;
    std::string dir = binary_dir() + "/gamemods";
    if (std::filesystem::is_directory(dir))
        for (auto &e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".mod") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) GTEST_SKIP() << "no modules in the build's gamemods/ (scripts/gamemods.sh fills it)";
#if !defined(ORVALIS_HAVE_LIBOPENMPT) || !defined(ORVALIS_HAVE_LIBXMP)
    GTEST_SKIP() << "libopenmpt and libxmp, the reference players, are not both installed";
#else
    int agreed = 0, passed = 0;
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> image = read_all(path);
        if (!pt_checkmod(image.data(), (uint32_t)image.size())) {
            std::printf("%-50s not a module modrender plays: %s\n", std::filesystem::path(path).filename().c_str(),
                        pt_errorstr);
            continue;
        }
        std::string tracker;
        std::vector<double> ours = ours_envelope(path), mpt = openmpt_envelope(path, &tracker),
                            xmp = libxmp_envelope(path);
        ASSERT_FALSE(mpt.empty());
        ASSERT_FALSE(xmp.empty());
        double r = correlation(ours, mpt), r_refs = correlation(xmp, mpt), r_xmp = correlation(ours, xmp);
        bool agree = r_refs >= 0.95;
        agreed += agree;
        passed += agree && r >= 0.95;
        std::printf("%-50s r = %.4f (libxmp %.4f; libxmp against libopenmpt %.4f)%s\n",
                    std::filesystem::path(path).filename().c_str(), r, r_xmp, r_refs,
                    agree ? "" : " (the references differ)");
        if (agree) {
            EXPECT_GE(r, 0.95);
        }
    }
    std::printf("%d of %d modules where the references agree follow them\n", passed, agreed);
#endif
}
