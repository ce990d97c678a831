// Clip scenes computed per pixel or per particle: expanding rings, a
// turning spiral, melting blobs, a fountain, a flight over rolling hills and
// the caption card. Each is a loop over steps 0 .. n-1 that closes at n.
#include "assets/gen/media.h"
#include <cstring>
#include <vector>

static int32_t positive_mod(int32_t v, int32_t m) { return ((v % m) + m) % m; }

// Distance of pixel (x, y) from (cx, cy), all in sixteenths of a pixel.
static int32_t dist16(int32_t x, int32_t y, int32_t cx, int32_t cy) {
    int64_t dx = x * gm_sub + 8 - cx, dy = y * gm_sub + 8 - cy;
    return (int32_t)gm_isqrt((uint64_t)(dx * dx + dy * dy));
}

void scene_rings(uint8_t *frame, int32_t k, int32_t n) {
    const int32_t spacing = 28 * gm_sub, width = 11 * gm_sub;
    int32_t phase = k * spacing / n;
    for (int32_t y = 0; y < gm_h; y++)
        for (int32_t x = 0; x < gm_w; x++) {
            int32_t r = dist16(x, y, 160 * gm_sub, 100 * gm_sub);
            if (positive_mod(r - phase, spacing) >= width) continue;
            // Solid near the centre, thinning into dots towards the edges.
            int32_t level = 300 - (r / gm_sub - 50) * 2;
            frame[y * gm_w + x] = gm_dither(x, y, level) ? 1 : 0;
        }
}

void scene_spiral(uint8_t *frame, int32_t k, int32_t n) {
    const int32_t arms = 3;
    int32_t phase = gm_loop_angle(k, n, 1);
    for (int32_t y = 0; y < gm_h; y++)
        for (int32_t x = 0; x < gm_w; x++) {
            int32_t dx = x * gm_sub + 8 - 160 * gm_sub, dy = y * gm_sub + 8 - 100 * gm_sub;
            int32_t r = (int32_t)gm_isqrt((uint64_t)((int64_t)dx * dx + (int64_t)dy * dy));
            if (r < 14 * gm_sub) continue;
            // One arm period every 80 pixels outward, turning one arm per loop.
            int32_t v = gm_atan2(dy, dx) * arms + r * (gm_turn / 80) / gm_sub - phase;
            if ((v & (gm_turn - 1)) >= gm_turn * 2 / 5) continue;
            int32_t level = 40 + (r / gm_sub) * 3;
            frame[y * gm_w + x] = gm_dither(x, y, level) ? 1 : 0;
        }
}

void scene_blobs(uint8_t *frame, int32_t k, int32_t n) {
    struct blob {
        int32_t ax, fx, px, ay, fy, py, r;
    };
    static const blob blobs[5] = {
        {100, 1, 0, 50, 2, 9000, 34},     {70, 2, 20000, 40, 1, 3000, 30},  {110, 1, 40000, 45, 1, 52000, 26},
        {40, 2, 11000, 55, 1, 30000, 38}, {90, 1, 27000, 30, 2, 45000, 24},
    };
    int32_t a = gm_loop_angle(k, n, 1);
    int32_t cx[5], cy[5];
    int64_t r2[5];
    for (int32_t i = 0; i < 5; i++) {
        const blob &b = blobs[i];
        cx[i] = 160 * gm_sub + b.ax * gm_sub * gm_sin((int64_t)a * b.fx + b.px) / gm_one;
        cy[i] = 88 * gm_sub + b.ay * gm_sub * gm_sin((int64_t)a * b.fy + b.py) / gm_one;
        r2[i] = (int64_t)b.r * b.r * gm_sub * gm_sub;
    }
    for (int32_t y = 0; y < gm_h; y++)
        for (int32_t x = 0; x < gm_w; x++) {
            int64_t field = 0;  // sum of r^2 / d^2, scaled by 256
            for (int32_t i = 0; i < 5; i++) {
                int64_t dx = x * gm_sub + 8 - cx[i], dy = y * gm_sub + 8 - cy[i];
                field += r2[i] * 256 / (dx * dx + dy * dy + 1);
            }
            bool lit;
            if (field >= 300)
                lit = true;
            else if (field >= 256)
                lit = false;  // a dark seam around the core
            else if (field >= 150)
                lit = gm_dither(x, y, (int32_t)(field - 150) * 2);
            else
                lit = false;
            frame[y * gm_w + x] = lit ? 1 : 0;
        }
}

void scene_fountain(uint8_t *frame, int32_t k, int32_t n) {
    // Particles live 80 loop steps; each starts at its own offset, so the
    // spray is the same at every step but each drop moves on.
    const int32_t count = 420, life = 80;
    const int32_t base_x = 160 * gm_sub, base_y = 184 * gm_sub;
    for (int32_t i = 0; i < count; i++) {
        uint32_t h = gm_hash((uint32_t)i, 77, 5);
        int32_t offset = (int32_t)(h % (uint32_t)life);
        // Positions at a quarter-step resolution; the age runs 0..life.
        int32_t t4 = positive_mod(k * 4 * life / n + offset * 4 + (int32_t)((h >> 8) & 3), life * 4);
        int32_t vx = (int32_t)((h >> 10) % 41) - 20;      // sixteenths per step
        int32_t vy = -(120 + (int32_t)((h >> 16) % 24));  // sixteenths per step
        const int32_t g = 4;                              // sixteenths per step^2
        auto px = [&](int32_t q) { return base_x + vx * q / 4; };
        auto py = [&](int32_t q) { return base_y + vy * q / 4 + g * q * q / 32; };
        int32_t tail = t4 > 3 ? t4 - 3 : 0;
        int32_t r = 22 - t4 / 24;
        if (r < 12) r = 12;
        if (py(t4) > (gm_h + 4) * gm_sub) continue;
        gm_capsule(frame, px(tail), py(tail), px(t4), py(t4), r);
    }
    // The basin.
    for (int32_t y = 186; y < gm_h; y++)
        for (int32_t x = 112; x < 208; x++) {
            int32_t dy = y - 186, inset = dy / 2;
            if (x >= 112 + inset && x < 208 - inset) frame[y * gm_w + x] = (y == 186 || gm_dither(x, y, 140)) ? 1 : 0;
        }
}

void scene_terrain(uint8_t *frame, int32_t k, int32_t n) {
    // Lines of constant depth advance towards the viewer, eight spacings per
    // loop; the hills repeat every eight spacings in depth, so the loop closes.
    const int32_t horizon = 92, spacing = 64, lines = 30, focal = 160, eye = 40;
    const int32_t period = 8 * spacing;
    int32_t scroll = k * period / n;
    int32_t ymin[gm_w];
    for (int32_t x = 0; x < gm_w; x++) ymin[x] = gm_h;
    for (int32_t j = 0; j < lines; j++) {
        int32_t z = 72 + j * spacing - scroll % spacing;               // depth, front line first
        int32_t wz = positive_mod(z + scroll, period);                 // where the line is in the hills
        int32_t level = z < 700 ? 256 : 256 - (z - 700) * 256 / 1200;  // far lines fade in
        int32_t prev = -1;
        for (int32_t x = 0; x < gm_w; x++) {
            int32_t wx16 = (x - 160) * z * gm_sub / focal;  // world across, sixteenths
            int32_t a1 = wx16 * (gm_turn / 256) / gm_sub + wz * (gm_turn / period);
            int32_t a2 = wx16 * (gm_turn / 96) / gm_sub - wz * (gm_turn * 2 / period) + 12000;
            int32_t hgt16 = (18 * gm_sub * gm_sin(a1) + 7 * gm_sub * gm_sin(a2)) / gm_one;
            int32_t sy = horizon + focal * (eye * gm_sub - hgt16) / (z * gm_sub);
            if (prev < 0) prev = sy;
            int32_t lo = sy < prev ? sy : prev, hi = sy > prev ? sy : prev;
            int32_t thick = z < 300 ? 1 : 0;
            for (int32_t y = lo; y <= hi + thick; y++)
                if (y >= 0 && y < gm_h && y < ymin[x] && gm_dither(x, y, level)) frame[y * gm_w + x] = 1;
            if (sy < ymin[x]) ymin[x] = sy;
            prev = sy;
        }
    }
    // A striped sun sinking behind the hills; its stripes drift down.
    int32_t drift = k * 12 * gm_sub / n;
    for (int32_t y = 0; y < gm_h; y++)
        for (int32_t x = 0; x < gm_w; x++) {
            if (y >= ymin[x]) continue;
            int32_t r = dist16(x, y, 160 * gm_sub, 74 * gm_sub);
            if (r > 46 * gm_sub) continue;
            int32_t band = positive_mod(y * gm_sub - drift, 12 * gm_sub);
            bool gap = y > 62 && band < (y - 62) * gm_sub / 4;
            frame[y * gm_w + x] = gap ? 0 : 1;
        }
}

// The caption card: two lines of lettering that sway on a travelling wave,
// with a dotted shadow circling them as if the light went round.
std::vector<uint8_t> gm_caption;

bool scene_caption_prepare() {
    gm_caption.assign(gm_w * gm_h, 0);
    return gm_font_fit(gm_caption.data(), gm_w, gm_h, "light", 220, 52, 50, 46, true) &&
           gm_font_fit(gm_caption.data(), gm_w, gm_h, "& shadow", 240, 52, 40, 106, true);
}

// Lettering coverage at (x, y) in sixteenths, bilinear, 0..255.
static int32_t caption_at(int32_t x16, int32_t y16) {
    int32_t x = x16 >> 4, y = y16 >> 4, fx = x16 & 15, fy = y16 & 15;
    if (x < 0 || y < 0 || x >= gm_w - 1 || y >= gm_h - 1) return 0;
    const uint8_t *p = gm_caption.data() + y * gm_w + x;
    int32_t top = p[0] * (16 - fx) + p[1] * fx, bottom = p[gm_w] * (16 - fx) + p[gm_w + 1] * fx;
    return (top * (16 - fy) + bottom * fy) >> 8;
}

void scene_caption(uint8_t *frame, int32_t k, int32_t n) {
    int32_t wave = gm_loop_angle(k, n, 1), light = gm_loop_angle(k, n, 1);
    int32_t sx = 6 * gm_sub * gm_cos(light) / gm_one, sy = 6 * gm_sub * gm_sin(light) / gm_one;
    for (int32_t x = 0; x < gm_w; x++) {
        int32_t dy = 5 * gm_sub * gm_sin(x * (gm_turn / 200) - wave) / gm_one;
        for (int32_t y = 0; y < gm_h; y++) {
            int32_t y16 = y * gm_sub - dy;
            bool lit;
            if (caption_at(x * gm_sub, y16) >= 128)
                lit = true;
            else
                lit = caption_at(x * gm_sub - sx, y16 - sy) >= 128 && gm_dither(x, y, 80);
            frame[y * gm_w + x] = lit ? 1 : 0;
        }
    }
}
