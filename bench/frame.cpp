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
#include "demo/pipeline.h"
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
    state.counters["budget_share_pct"] =
        benchmark::Counter(1.0 / 2500.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorstCaseFrame)->Unit(benchmark::kMicrosecond);

// The blit alone: 1x as on the device, and enlarged for a desktop window
// (--scale N), where 3x writes nine times the pixels.
static void BM_blit_frame_scaled(benchmark::State &state) {
    int32_t scale = (int32_t)state.range(0);
    init_palette_rgb565(1, 0);
    for (int i = 0; i < frame_bytes; i++) buf[i] = (uint8_t)(i * 7 + i / 320);
    std::vector<uint8_t> screen((size_t)640 * scale * 240 * scale);
    for (auto _ : state) {
        if (scale == 1)
            blit_frame(buf, screen.data(), 640);
        else
            blit_frame_scaled(buf, screen.data(), 640 * scale, scale);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations() * 64000 * scale * scale);
}
BENCHMARK(BM_blit_frame_scaled)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
