// Per-frame cost of the post-effects on a 320x200 frame: feedback filter,
// blur, blox, dust, film strip, mosaic and halftone. Items are pixels.
#include "effects/frame_size.h"
#include "effects/filter.h"
#include "effects/halftone.h"
#include "effects/maf.h"
#include "effects/postfx.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int32_t n_pixels = frame_bytes;
uint8_t picture[n_pixels], frame[n_pixels], out[n_pixels];

// A test card: a diagonal grey ramp under a bright disc and a chequer of
// 16-pixel squares, so every effect has edges, flat areas and all levels.
void setup() {
    static bool done = false;
    if (done) return;
    init_filter();
    init_maf();
    mosaic_init(40);
    halftone_init(320, 200);
    for (int32_t y = 0; y < 200; y++) {
        for (int32_t x = 0; x < 320; x++) {
            const int32_t dx = x - 160, dy = y - 100;
            int32_t level = (x + y) * 255 / 519;
            if (dx * dx + dy * dy < 60 * 60)
                level = 255 - level / 2;
            else if (((x / 16) ^ (y / 16)) & 1 && x > 240)
                level = 200;
            picture[y * 320 + x] = static_cast<uint8_t>(level);
        }
    }
    done = true;
}

// Times draw, one frame per run, and counts the frame's pixels as the
// items; result is the buffer draw writes, kept from the optimiser.
template <typename Draw>
void each_frame(benchmark::State &state, uint8_t *result, Draw draw) {
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * n_pixels);
}

void BM_filter_kokko(benchmark::State &state) {
    setup();
    const int32_t zoom = static_cast<int32_t>(state.range(0));
    const int32_t angle = static_cast<int32_t>(state.range(1));
    int32_t tick = 0;
    each_frame(state, frame, [&] {
        std::memcpy(frame, picture, n_pixels);
        filter_kokko(frame, tick++, zoom, angle, 0);
    });
}
BENCHMARK(BM_filter_kokko)->Args({250, 0})->Args({245, 0})->Args({250, 1});

void BM_vert_maf(benchmark::State &state) {
    setup();
    const int32_t r = static_cast<int32_t>(state.range(0));
    each_frame(state, out, [&] { vert_maf(picture, out, 0, 0, 0, 0, 320, 200, 320, 200, r); });
}
BENCHMARK(BM_vert_maf)->Arg(10)->Arg(60);

void BM_horiz_maf(benchmark::State &state) {
    setup();
    each_frame(state, out, [] { horiz_maf(picture, out, 0, 0, 0, 0, 320, 200, 320, 200, 35); });
}
BENCHMARK(BM_horiz_maf);

void BM_blox(benchmark::State &state) {
    setup();
    const int32_t size = static_cast<int32_t>(state.range(0));
    each_frame(state, frame, [&] {
        std::memcpy(frame, picture, n_pixels);
        blox(frame, size, 244, 0);
    });
}
BENCHMARK(BM_blox)->Arg(20)->Arg(32);

void BM_noise(benchmark::State &state) {
    setup();
    std::memcpy(frame, picture, n_pixels);
    int32_t tick = 50;
    each_frame(state, frame, [&] {
        noise(frame, tick);
        tick = tick == 99 ? 50 : tick + 1;  // ticks that draw the scratch
    });
}
BENCHMARK(BM_noise);

void BM_filmi(benchmark::State &state) {
    setup();
    float position = 40000.0f;
    each_frame(state, out, [&] {
        filmi(out, picture, position);
        position += 0.015f;
    });
}
BENCHMARK(BM_filmi);

void BM_mosaic(benchmark::State &state) {
    setup();
    each_frame(state, out, [] { mosaic(picture, out); });
}
BENCHMARK(BM_mosaic);

void BM_halftone(benchmark::State &state) {
    setup();
    each_frame(state, out, [] {
        std::memset(out, 0, n_pixels);
        halftone(out, picture, 255);
    });
}
BENCHMARK(BM_halftone);

}  // namespace
