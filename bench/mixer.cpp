// Cost of the mono mixing pass into 16-bit output, with the plain and the
// interpolating loops, for 4 voices (the song) and 32 voices (the most the
// mixer takes). Each pass is one player tick's 1075 output samples at
// 44100 Hz. Items are output samples; voice_samples counts each voice's share.
//
// Instructions per voice-sample: run one filter under callgrind and divide
// the inclusive cost of mix_mono_plain (or mix_mono_interp) by its number of
// calls times 1075, e.g. valgrind --tool=callgrind bench_mixer
// --benchmark_filter=BM_mix_mono/4/0 --benchmark_min_time=0.01
#include "bench/mixer_setup.h"
#include <benchmark/benchmark.h>
#include <cstdint>

static int16_t out[tick_samples];

// Arguments: voices, interpolate.
static void BM_mix_mono(benchmark::State &state) {
    int voices = (int)state.range(0);
    mixer_setup(voices, (int)state.range(1));
    for (auto _ : state) {
        sd_mix_mono(out, tick_samples, 1);
        benchmark::DoNotOptimize(out);
    }
    int64_t samples = (int64_t)state.iterations() * tick_samples;
    state.SetItemsProcessed(samples);
    state.counters["voice_samples"] = benchmark::Counter((double)(samples * voices), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_mix_mono)->Args({4, 0})->Args({32, 0})->Args({4, 1})->Args({32, 1});
