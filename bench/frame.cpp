// The worst-case frame of the show: tunnel, video added on top, lettering,
// blur, feedback, blox, dust, film strip, and the blit to the 16-bit
// screen. Reported per frame and as a share of the 40 ms frame budget.
//
// Instructions per pixel: valgrind --tool=callgrind build/bin/bench_frame
// --benchmark_min_time=0.01, then divide effect_pipeline's inclusive count
// by the frames run and by 64000.
#include "bench/worst_frame.h"
#include "demo/blit.h"
#include "demo/frame.h"
#include "demo/startup.h"
#include "demo/timeline.h"
#include <benchmark/benchmark.h>
#include <vector>

static void BM_WorstCaseFrame(benchmark::State &state) {
    build_effect_tables();
    init_palette_rgb565(1, 0);
    timeline_reset();
    std::vector<uint8_t> screen(640 * 240);
    int32_t tick = worst_frame_first_tick;
    for (auto _ : state) {
        frame_settings = worst_frame_settings;
        effect_pipeline(tick);
        blit_frame(curbuf, screen.data(), 640);
        curbuf = buf;
        benchmark::DoNotOptimize(screen.data());
        tick += 2;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["budget_share_pct"] = benchmark::Counter(
        1.0 / 2500.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorstCaseFrame)->Unit(benchmark::kMicrosecond);
