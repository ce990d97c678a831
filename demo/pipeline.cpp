// The effect pipeline: the frame's settings drawn in their fixed order.
#include "demo/pipeline.h"
#include "demo/frame.h"
#include "demo/timeline.h"
#include "effects/filter.h"
#include "effects/maf.h"
#include "effects/postfx.h"
#include "effects/text.h"
#include "effects/tunnel.h"
#include "effects/video.h"
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

int32_t blur_radius(int32_t tick) { return (int32_t)((std::sin((double)tick * 0.03) + 1.0) * 25.0 + 10.0); }

void text_frame(int32_t tick) {
    const frame_settings_t &f = frame_settings;
    if (f.text_strip != no_text) text_put(curbuf, f.text_x, f.text_y, f.text_strip, tick);
}

void blur_frame(int32_t tick) {
    if (frame_settings.blur == 0) return;
    if (frame_settings.film != 0 && curbuf == buf)
        vert_maf_over(buf, buf2, 0, 0, frame_width, frame_height, frame_width, blur_radius(tick));
    else
        vert_maf_back(buf, buf2, 0, 0, frame_width, frame_height, frame_width, blur_radius(tick));
}

float film_position(int32_t tick) {
    const frame_settings_t &f = frame_settings;
    float T = f.warp ? (float)std::pow((double)warp_ticks(tick), 1.7) : (float)tick;
    return (float)((double)T * 0.015 * (double)f.param + 40000.0);
}

// Where the feedback works on buf the last steps go down the frame together, a band of rows at
// a time: each band is raised, marked and copied into the strip while it is
// still in the cache from the feedback, which only lets go of a row once it
// no longer reads it. Every step does to every pixel what it does alone, in
// the same order.
void post_effects(int32_t tick) {
    const frame_settings_t &f = frame_settings;
    const bool feedback = f.feedback >= 1 && f.feedback <= 3;
    if (feedback) filter_kokko_start(curbuf, f.feedback == 2 ? 245 : 250, f.feedback == 3 ? 1 : 0, 0);
    const bool banded = feedback && curbuf == buf;
    if (feedback && !banded) filter_kokko_settle(frame_height);
    int32_t size = 20, gain = 0, bias = 0;
    if (f.blox == 1) {
        const double d = (double)(float)blox_ticks(tick);
        gain = (int32_t)(d * 0.5);
        bias = (int32_t)(d * 0.12);
    } else if (f.blox == 2) {
        size = 32;
        gain = 244;
    }
    const noise_spots dust = noise_place(tick);
    const int32_t roll = f.film != 0 ? filmi_roll(film_position(tick)) : 0;
    for (int32_t y0 = 0; y0 < frame_height; y0 += size) {
        const int32_t y1 = std::min(y0 + size, frame_height);
        if (banded) filter_kokko_settle(y1);
        if (f.blox == 1 || f.blox == 2) blox_band(buf, size, gain, bias, y0);
        noise_rows(buf, dust, y0, y1);
        if (f.film != 0) filmi_band(buf2, buf, roll, y0, y1);
    }
    if (banded) filter_kokko_settle(frame_height);
    if (f.film != 0) curbuf = buf2;
}

void tunnel_and_video(int32_t tick) {
    const frame_settings_t &f = frame_settings;
    set_video_spd(f.video_speed);
    if (!f.tunnel) {
        if (!f.video_off) show_video(buf, frame_video(), tick * 20, 16);
        return;
    }
    const int32_t threshold = (int32_t)(f.param * 100.0f);
    const uint8_t *lo, *hi;
    if (f.video_off || !video_prepare(frame_video(), tick * 20, &lo, &hi)) {
        tunneli(buf, tick, threshold);
        return;
    }
    if (const uint32_t *levels = video_nibble_levels()) {
        const tunnel_added_t added = {lo, hi, levels};
        tunneli(buf, tick, threshold, &added);
        return;
    }
    tunneli(buf, tick, threshold);
    video_blend(buf, lo, hi, 0);
}

void effect_pipeline(int32_t tick) {
    // The table unrolled into direct calls, which the compiler may inline:
    // a loop through its pointers would cost every frame a little.
    [tick]<size_t... i>(std::index_sequence<i...>) { (pipeline_steps[i].draw(tick), ...); }
    (std::make_index_sequence<std::size(pipeline_steps)>());
}
