// Start-up cost: building every effect table (build_effect_tables), the
// palette, the video player's bit table, and loading the embedded song
// (mzx_get: pattern conversion, sample registration, player reset).
#include "assets/assets.h"
#include "demo/blit.h"
#include "demo/startup.h"
#include "effects/video.h"
#include "music/driver.h"
#include "music/loader.h"
#include "tools/render.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

static void BM_build_effect_tables(benchmark::State &state) {
    for (auto _ : state) build_effect_tables();
}
BENCHMARK(BM_build_effect_tables)->Unit(benchmark::kMillisecond);

static void BM_init_palette(benchmark::State &state) {
    for (auto _ : state) {
        init_palette_rgb565(1, 0);
        benchmark::DoNotOptimize(palette_table);
    }
}
BENCHMARK(BM_init_palette);

static void BM_init_bit_table(benchmark::State &state) {
    for (auto _ : state) {
        uint8_t *t = init_bit_table();
        benchmark::DoNotOptimize(t);
        std::free(t);
    }
}
BENCHMARK(BM_init_bit_table);

static void BM_mzx_get(benchmark::State &state) {
    std::vector<uint8_t> copy;
    render_setup(44100);
    for (auto _ : state) {
        state.PauseTiming();
        copy = pt_guardedcopy(formula3, formula3_size);
        state.ResumeTiming();
        benchmark::DoNotOptimize(mzx_get(copy.data()));
    }
}
BENCHMARK(BM_mzx_get)->Unit(benchmark::kMicrosecond);
