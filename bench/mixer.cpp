// Cost of the mono mixing pass into 16-bit output, with the plain and the
// interpolating loops, for 4 voices (the song) and 32 voices (the most the
// mixer takes). Each pass is one player tick's 1075 output samples at
// 44100 Hz. Items are output samples; voice_samples counts each voice's share.
//
// Instructions per voice-sample: run one filter under callgrind and divide
// the inclusive cost of mix_mono_plain (or mix_mono_interp) by its number of
// calls times 1075, e.g. valgrind --tool=callgrind bench_mixer
// --benchmark_filter=BM_mix_mono/4/0 --benchmark_min_time=0.01
#include "sound/mixer.h"
#include "sound/slots.h"
#include <benchmark/benchmark.h>
#include <cstdint>

constexpr int tick_samples = 1075;
constexpr uint32_t sample_length = 6000;

static int8_t sample_data[mix_maxsamples][sample_length + 2];
static int16_t out[tick_samples];

// Looping samples of different loop lengths, voices spread over the usual
// period range (about 0.1 to 0.7 bytes per output sample at 44100 Hz), so
// that runs end at loop ends now and then as in a song.
static void setup(int voices, int interpolate) {
  sd_mix_init(44100);
  sd_mix_setfunctions();
  sd_setmainvolume(64);
  sd_setactivechannels(voices);
  mix_interpolate = interpolate;
  for (int s = 1; s < mix_maxsamples; s++) {
    for (uint32_t i = 0; i < sample_length + 2; i++) sample_data[s][i] = (int8_t)(i * (uint32_t)s * 7);
    uint32_t loopstart = 200u * (uint32_t)s;
    sd_getsample(s, sample_data[s], sample_length, loopstart, sample_length, 1);
  }
  for (int v = 0; v < voices; v++) {
    sd_selectchannel(v);
    sd_setsample(1 + v % (mix_maxsamples - 1));
    sd_setvolume(40 + v % 25);
    sd_setamigaperiod(113 + 23 * v);
    sd_setoffset(0);
  }
}

// Arguments: voices, interpolate.
static void BM_mix_mono(benchmark::State &state) {
  int voices = (int)state.range(0);
  setup(voices, (int)state.range(1));
  for (auto _ : state) {
    sd_mix_mono(out, tick_samples, 1);
    benchmark::DoNotOptimize(out);
  }
  int64_t samples = (int64_t)state.iterations() * tick_samples;
  state.SetItemsProcessed(samples);
  state.counters["voice_samples"] =
      benchmark::Counter((double)(samples * voices), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_mix_mono)->Args({4, 0})->Args({32, 0})->Args({4, 1})->Args({32, 1});
