// Cost of the module player: one player tick (pt_play) over the embedded
// song through the mixer's voice operations, and loading the song (pattern
// conversion and sample registration). Items are ticks / songs.
#include "assets/assets.h"
#include "music/loader.h"
#include "music/player.h"
#include "sound/mixer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

static std::vector<uint8_t> song;

static void load_song() {
    song.assign(formula3, formula3 + formula3_size);
    song.resize(song.size() + 2, 0);
    sd_mix_setfunctions();
    sd_mix_init(44100);
    pt_takemod(song.data());
    pt_init();
}

static void BM_pt_play(benchmark::State &state) {
    load_song();
    for (auto _ : state) {
        pt_play();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_pt_play);

static void BM_pt_takemod(benchmark::State &state) {
    sd_mix_setfunctions();
    sd_mix_init(44100);
    std::vector<uint8_t> copy(formula3, formula3 + formula3_size);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(copy.data(), formula3, formula3_size);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pt_takemod(copy.data()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_pt_takemod);
