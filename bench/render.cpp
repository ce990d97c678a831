// Render speed of the song: one whole pass of the embedded song (until it
// first comes back to its restart position) through the live callback path,
// as modrender renders it, against libxmp rendering the same number of
// frames of the same module at nearest-neighbour interpolation, mono,
// 44100 Hz, 16-bit. x_realtime is audio seconds per CPU second.
#include "assets/assets.h"
#include "music/driver.h"
#include "music/loader.h"
#include "music/player.h"
#include "tools/render.h"
#include <benchmark/benchmark.h>
#include <vector>
#ifdef ORVALIS_HAVE_LIBXMP
#include <xmp.h>
#endif

constexpr int render_rate = 44100;
static std::vector<uint8_t> song_copy;

// Loads a fresh copy of the song (the loader converts it in place).
static void render_load() {
    song_copy = pt_guardedcopy(formula3, formula3_size);
    render_reset();
    render_setup(render_rate);
    mzx_get(song_copy.data());
}

static bool render_looped;
static int render_last_order;
static void render_watch() {
    if (pt_songpos < render_last_order) render_looped = true;
    render_last_order = pt_songpos;
}

// Buffers of one pass of the song, counted once.
static int64_t render_song_buffers() {
    static int64_t buffers = 0;
    if (buffers) return buffers;
    render_load();
    static uint8_t out[render_buffer_frames * 2];
    render_looped = false;
    render_last_order = 0;
    mzx_tickhook = render_watch;
    while (!render_looped) {
        render_buffer(out);
        buffers++;
    }
    mzx_tickhook = nullptr;
    return buffers;
}

static void render_counters(benchmark::State &state, int64_t frames) {
    double seconds = (double)frames / render_rate;
    state.counters["audio_s"] = seconds;
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(state.iterations() * frames);
}

static void BM_render_song(benchmark::State &state) {
    int64_t buffers = render_song_buffers();
    static uint8_t out[render_buffer_frames * 2];
    for (auto _ : state) {
        state.PauseTiming();
        render_load();
        state.ResumeTiming();
        for (int64_t b = 0; b < buffers; b++) render_buffer(out);
        benchmark::DoNotOptimize(out);
    }
    render_counters(state, buffers * render_buffer_frames);
}
BENCHMARK(BM_render_song)->Unit(benchmark::kMillisecond);

#ifdef ORVALIS_HAVE_LIBXMP
static void BM_render_song_libxmp(benchmark::State &state) {
    int64_t frames = render_song_buffers() * render_buffer_frames;
    static int16_t out[render_buffer_frames];
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, formula3, formula3_size) != 0) {
        state.SkipWithError("libxmp cannot load the song");
        xmp_free_context(ctx);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        xmp_start_player(ctx, render_rate, XMP_FORMAT_MONO);
        xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
        state.ResumeTiming();
        for (int64_t done = 0; done < frames; done += render_buffer_frames)
            xmp_play_buffer(ctx, out, (int)sizeof out, 0);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        xmp_end_player(ctx);
        state.ResumeTiming();
    }
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    render_counters(state, frames);
}
BENCHMARK(BM_render_song_libxmp)->Unit(benchmark::kMillisecond);
#endif
