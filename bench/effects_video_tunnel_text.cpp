// Cost of one frame of the video player, the tunnel and the lettering
// overlay, drawing into a 320x200 frame. Items are pixels of the frame.
#include "assets/assets.h"
#include "effects/text.h"
#include "effects/tunnel.h"
#include "effects/video.h"
#include <benchmark/benchmark.h>
#include <cstdint>

static uint8_t frame[320 * 200];

static void per_pixel(benchmark::State &state) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 320 * 200);
}

// Mode 16 overwrites (no tunnel), mode 0 adds onto the tunnel's picture.
static void BM_show_video(benchmark::State &state) {
    int32_t mode = static_cast<int32_t>(state.range(0));
    int32_t time = 0;
    video_zero_frame(&videot[0]);
    for (auto _ : state) {
        time += 20;
        show_video(frame, &videot[0], time, mode);
        benchmark::DoNotOptimize(frame);
    }
    per_pixel(state);
}
BENCHMARK(BM_show_video)->Arg(16)->Arg(0);

// Threshold 0 is the plain picture, 20 the two-level one.
static void BM_tunneli(benchmark::State &state) {
    int32_t threshold = static_cast<int32_t>(state.range(0));
    init_tunneli();
    int32_t tick = 0;
    for (auto _ : state) {
        tunneli(frame, tick++, threshold);
        benchmark::DoNotOptimize(frame);
    }
    per_pixel(state);
}
BENCHMARK(BM_tunneli)->Arg(0)->Arg(20);

// Strip 9 is the tallest; items are the 38 x 207 pixels of the stamp.
static void BM_text_put(benchmark::State &state) {
    int32_t tick = 0;
    for (auto _ : state) {
        text_put(frame, 40, 60, 9, tick++);
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 38 * texts_width);
}
BENCHMARK(BM_text_put);
