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
#include <cmath>

int32_t blur_radius(int32_t tick) { return (int32_t)((std::sin((double)tick * 0.03) + 1.0) * 25.0 + 10.0); }

void blur_frame(int32_t tick) {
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
    const frame_settings_t &f = frame_settings;
    tunnel_and_video(tick);
    if (f.text_strip != no_text) text_put(curbuf, f.text_x, f.text_y, f.text_strip, tick);
    if (f.blur != 0) blur_frame(tick);
    switch (f.feedback) {
        case 1:
            filter_kokko(curbuf, tick, 250, 0, 0);
            break;
        case 2:
            filter_kokko(curbuf, tick, 245, 0, 0);
            break;
        case 3:
            filter_kokko(curbuf, tick, 250, 1, 0);
            break;
        default:
            break;
    }
    if (f.blox == 1) {
        double d = (double)(float)blox_ticks(tick);
        blox(buf, 20, (int32_t)(d * 0.5), (int32_t)(d * 0.12));
    } else if (f.blox == 2) {
        blox(buf, 32, 244, 0);
    }
    noise(buf, tick);
    if (f.film != 0) {
        filmi(buf2, buf, film_position(tick));
        curbuf = buf2;
    }
}
