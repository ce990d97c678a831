// modrender --protracker against a reference player: the loudness of every
// song among the real modules (the OpenMPT test cases probe single commands
// and are left out), over its first minute, in 20-ms steps.
#include "tests/support/paths.h"
#include "tests/support/runmain.h"
#include "tools/modrender.h"
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifdef ORVALIS_HAVE_LIBOPENMPT
#include <libopenmpt/libopenmpt.h>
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
}  // namespace

TEST(RealModules, ProTrackerLoudnessFollowsAReferencePlayer) {
    if (shared_modules_dir().empty()) GTEST_SKIP() << "no ../shared/modules beside the project";
#ifndef ORVALIS_HAVE_LIBOPENMPT
    GTEST_SKIP() << "libopenmpt, the reference player, is not installed";
#else
    for (const char *name : songs) {
        SCOPED_TRACE(name);
        std::string path = shared_modules_dir() + "/" + name, wav = ::testing::TempDir() + "loudness.wav", err;
        ASSERT_EQ(run_main(modrender_main, "modrender", {path, wav, "--protracker", "--seconds", "60"}, &err), 0)
            << err;
        std::vector<uint8_t> ours_bytes = read_all(wav);
        envelope ours = {882, 0, 0.0, {}};
        for (size_t i = 44; i + 1 < ours_bytes.size(); i += 2)
            add(&ours, (int16_t)(ours_bytes[i] | ours_bytes[i + 1] << 8));

        // The reference cuts every tick to whole output frames; at 192 kHz
        // the drift that builds up over the minute stays within a window.
        std::vector<uint8_t> mod = read_all(path);
        openmpt_module *m = openmpt_module_create_from_memory2(mod.data(), mod.size(), openmpt_log_func_silent, nullptr,
                                                               nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m);
        openmpt_module_set_render_param(m, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 1);
        const char *tracker = openmpt_module_get_metadata(m, "tracker");
        bool protracker_rules = std::string(tracker).find("Scream Tracker") == std::string::npos;
        openmpt_free_string(tracker);
        envelope ref = {3840, 0, 0.0, {}};
        int16_t buf[4096];
        for (long done = 0; done < 60L * 192000;) {
            size_t n = openmpt_module_read_mono(m, 192000, 4096, buf);
            if (n == 0) break;
            for (size_t k = 0; k < n; k++) add(&ref, buf[k]);
            done += (long)n;
        }
        openmpt_module_destroy(m);

        double r = correlation(ours.rms, ref.rms);
        std::printf("%-24s r = %.4f over %zu windows%s\n", name, r,
                    ours.rms.size() < ref.rms.size() ? ours.rms.size() : ref.rms.size(),
                    protracker_rules ? "" : " (the reference plays it by Scream Tracker's rules)");
        if (protracker_rules) {
            EXPECT_GE(r, 0.95);
        }
    }
#endif
}
