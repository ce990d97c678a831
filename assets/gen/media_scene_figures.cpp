// Clip scenes built from shapes: a figure walking past the moon, birds
// crossing it, a ball bouncing over a checkered floor and a turning cube.
// Each is a loop over steps 0 .. n-1 that closes at n.
#include "assets/gen/media.h"
#include <cstring>
#include <vector>

static int32_t positive_mod(int32_t v, int32_t m) { return ((v % m) + m) % m; }

// Degrees to turn units.
static constexpr int32_t deg(int32_t d) { return d * gm_turn / 360; }

// Cloudy texture reused as the moon's surface.
std::vector<uint8_t> gm_moon_surface;

// A dithered full moon of radius r pixels; pixels outside are left alone.
static void draw_moon(uint8_t *frame, int32_t cx, int32_t cy, int32_t r) {
    if (gm_moon_surface.empty()) {
        gm_moon_surface.assign(256 * 256, 0);
        gm_make_texture(gm_moon_surface.data());
    }
    for (int32_t y = cy - r; y <= cy + r; y++)
        for (int32_t x = cx - r; x <= cx + r; x++) {
            if (x < 0 || y < 0 || x >= gm_w || y >= gm_h) continue;
            int32_t dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
            if (d2 > r * r) continue;
            int32_t level = 250 - gm_moon_surface[((y * 2) & 255) * 256 + ((x * 2) & 255)] / 3;
            // Darker towards the rim.
            level -= d2 * 60 / (r * r);
            frame[y * gm_w + x] = gm_dither(x, y, level) ? 1 : 0;
        }
}

static void draw_stars(uint8_t *frame, int32_t seed, int32_t per_mille) {
    for (int32_t i = 0; i < gm_w * gm_h; i++)
        if (gm_hash((uint32_t)i, (uint32_t)seed, 3) % 1000 < (uint32_t)per_mille) frame[i] = 1;
}

// A point `len` away from (x, y) at `angle` from straight down, turning
// towards +x; sixteenths.
static void limb_end(int32_t x, int32_t y, int32_t angle, int32_t len, int32_t *ex, int32_t *ey) {
    *ex = x + len * gm_sin(angle) / gm_one;
    *ey = y + len * gm_cos(angle) / gm_one;
}

void scene_walker(uint8_t *frame, int32_t k, int32_t n) {
    const int32_t ground = 176, post_gap = 80, period = 160;
    int32_t scroll = k * period / n;  // the world slides left
    draw_stars(frame, 11, 2);
    draw_moon(frame, 160, 124, 72);
    // Ground: black, with moonlit specks fixed to the world.
    for (int32_t y = ground; y < gm_h; y++)
        for (int32_t x = 0; x < gm_w; x++) {
            int32_t wx = positive_mod(x + scroll, period);
            uint32_t h = gm_hash((uint32_t)wx, (uint32_t)y, 9) % 1000;
            frame[y * gm_w + x] = h < (uint32_t)(y - ground) * 6 ? 1 : 0;
        }
    // Fence posts and grass, black against the moon.
    for (int32_t x = 0; x < gm_w; x++) {
        int32_t wx = positive_mod(x + scroll, period);
        int32_t top = ground;
        if (wx % post_gap < 5) top = ground - 30;
        uint32_t h = gm_hash((uint32_t)wx, 1, 21);
        int32_t blade = (int32_t)(h % 9);
        if (ground - blade < top) top = ground - blade;
        for (int32_t y = top; y < ground; y++) frame[y * gm_w + x] = 0;
        if (wx % post_gap >= 5) {
            frame[(ground - 24) * gm_w + x] = 0;  // two wires
            frame[(ground - 14) * gm_w + x] = 0;
        }
    }
    // The walker: two strides per loop, legs half a cycle apart.
    int32_t phase = gm_loop_angle(k, n, 2);
    const int32_t s = gm_sub, thigh = 26 * s, shin = 26 * s;
    int32_t hip_x = 160 * s;
    int32_t hip_y = (ground - 50) * s - 2 * s * gm_cos(2 * phase) / gm_one;
    uint8_t figure[gm_w * gm_h];
    gm_clear(figure);
    for (int32_t side = 0; side < 2; side++) {
        int32_t p = phase + side * gm_turn / 2;
        int32_t swing = deg(24) * gm_sin(p) / gm_one;
        int32_t c = gm_cos(p - deg(20));
        int32_t bend = deg(4) + (c > 0 ? deg(58) * c / gm_one : 0);
        int32_t kx, ky, ax, ay;
        limb_end(hip_x, hip_y, swing, thigh, &kx, &ky);
        limb_end(kx, ky, swing - bend, shin, &ax, &ay);
        gm_capsule(figure, hip_x, hip_y, kx, ky, 6 * s);
        gm_capsule(figure, kx, ky, ax, ay, 5 * s);
        gm_capsule(figure, ax, ay, ax + 10 * s, ay + 2 * s, 3 * s);  // foot
        // The arm on this side swings against the leg.
        int32_t shoulder_x = hip_x + 4 * s, shoulder_y = hip_y - 32 * s;
        int32_t arm = -deg(22) * gm_sin(p) / gm_one, ex, ey, hx, hy;
        limb_end(shoulder_x, shoulder_y, arm, 19 * s, &ex, &ey);
        limb_end(ex, ey, arm + deg(18) + deg(14) * gm_cos(p) / gm_one, 17 * s, &hx, &hy);
        gm_capsule(figure, shoulder_x, shoulder_y, ex, ey, 4 * s);
        gm_capsule(figure, ex, ey, hx, hy, 3 * s);
    }
    gm_capsule(figure, hip_x, hip_y, hip_x + 4 * s, hip_y - 30 * s, 8 * s);  // torso
    gm_capsule(figure, hip_x + 1 * s, hip_y - 10 * s, hip_x + 4 * s, hip_y - 28 * s, 10 * s);
    gm_capsule(figure, hip_x + 4 * s, hip_y - 36 * s, hip_x + 6 * s, hip_y - 41 * s, 4 * s);
    gm_disc(figure, hip_x + 7 * s, hip_y - 49 * s, 9 * s);  // head
    for (int32_t i = 0; i < gm_w * gm_h; i++)
        if (figure[i]) frame[i] = 0;
}

void scene_birds(uint8_t *frame, int32_t k, int32_t n) {
    struct bird {
        int32_t x0, y0, size, laps, flaps, phase;
    };
    static const bird birds[8] = {
        {0, 60, 12, 1, 8, 0},       {90, 100, 9, 1, 10, 9000},   {200, 40, 10, 1, 8, 30000},
        {300, 80, 16, 2, 6, 14000}, {150, 140, 7, 1, 10, 50000}, {260, 160, 8, 1, 8, 21000},
        {40, 20, 6, 1, 10, 41000},  {350, 120, 14, 2, 6, 60000},
    };
    draw_stars(frame, 23, 2);
    draw_moon(frame, 110, 78, 56);
    uint8_t mask[gm_w * gm_h];
    gm_clear(mask);
    const int32_t span = 400;  // screen plus room to turn up
    for (const bird &b : birds) {
        int32_t s = b.size * gm_sub / 8;  // size in sixteenths per unit
        int32_t x = positive_mod(b.x0 + span - b.laps * span * k / n, span) - 40;
        int32_t bob = gm_loop_angle(k, n, 1) + b.phase;
        int32_t y = b.y0 * gm_sub + 5 * gm_sub * gm_sin(bob) / gm_one;
        int32_t cx = x * gm_sub;
        int32_t flap = gm_loop_angle(k, n, b.flaps) + b.phase;
        int32_t lift = deg(12) + deg(30) * gm_sin(flap) / gm_one;  // wing angle above level
        int32_t tip = lift + deg(20) * gm_sin(flap - deg(60)) / gm_one;
        gm_capsule(mask, cx - 5 * s, y, cx + 5 * s, y + s, 2 * s);  // body
        gm_disc(mask, cx - 6 * s, y - s, 2 * s);                    // head
        for (int32_t side = -1; side <= 1; side += 2) {
            int32_t wx = cx + side * 11 * s * gm_cos(lift) / gm_one, wy = y - 11 * s * gm_sin(lift) / gm_one;
            int32_t tx = wx + side * 10 * s * gm_cos(tip) / gm_one, ty = wy - 10 * s * gm_sin(tip) / gm_one;
            gm_capsule(mask, cx, y, wx, wy, 2 * s);
            gm_capsule(mask, wx, wy, tx, ty, s + s / 2);
        }
    }
    // White against the sky, black against the moon.
    for (int32_t i = 0; i < gm_w * gm_h; i++)
        if (mask[i]) frame[i] ^= 1;
}

void scene_ball(uint8_t *frame, int32_t k, int32_t n) {
    const int32_t horizon = 96, eye = 60, focal = 160, tile = 40;
    int32_t scroll = k * 2 * tile * gm_sub / n;  // two tiles per loop
    for (int32_t y = horizon + 1; y < gm_h; y++) {
        int32_t z16 = focal * eye * gm_sub / (y - horizon);  // depth in sixteenths
        int32_t level = (y - horizon) * 6;                   // fades into the distance
        for (int32_t x = 0; x < gm_w; x++) {
            int32_t wx16 = (x - 160) * z16 / focal;
            int32_t cell = (positive_mod(wx16, 2 * tile * gm_sub) >= tile * gm_sub) ^
                           (positive_mod(z16 + scroll, 2 * tile * gm_sub) >= tile * gm_sub);
            frame[y * gm_w + x] = gm_dither(x, y, cell ? level : level / 5) ? 1 : 0;
        }
    }
    // Three bounces per loop, each a parabola; the ball sways side to side.
    int32_t t = (int32_t)(((int64_t)k * 3 * gm_turn / n) & (gm_turn - 1));
    int32_t height = (int32_t)((int64_t)90 * 4 * t * (gm_turn - t) / ((int64_t)gm_turn * gm_turn));
    int32_t bx = 160 + 70 * gm_sin(gm_loop_angle(k, n, 1)) / gm_one, floor_y = 178, r = 26;
    // Squashed while it touches the floor.
    int32_t squash = height < 6 ? 6 - height : 0;
    int32_t rx = r + squash, ry = r - squash;
    int32_t by = floor_y - ry - height;
    // Shadow: an ellipse that shrinks as the ball rises.
    int32_t sw = 30 - height / 6, sh = 6 - height / 30;
    for (int32_t y = floor_y - sh; y <= floor_y + sh; y++)
        for (int32_t x = bx - sw; x <= bx + sw; x++) {
            if (x < 0 || x >= gm_w) continue;
            int32_t dx = x - bx, dy = y - floor_y;
            if (dx * dx * sh * sh + dy * dy * sw * sw <= sw * sw * sh * sh) frame[y * gm_w + x] = 0;
        }
    // Shaded sphere, lit from the upper left, with a hard highlight.
    for (int32_t y = by - ry; y <= by + ry; y++)
        for (int32_t x = bx - rx; x <= bx + rx; x++) {
            if (x < 0 || y < 0 || x >= gm_w || y >= gm_h) continue;
            int32_t nx = (x - bx) * 256 / rx, ny = (y - by) * 256 / ry;
            int32_t d2 = nx * nx + ny * ny;
            if (d2 > 256 * 256) continue;
            int32_t nz = (int32_t)gm_isqrt((uint32_t)(256 * 256 - d2));
            int32_t light = (-nx * 100 - ny * 120 + nz * 160) / 256;  // dot with (-.45,-.55,.7)
            int32_t level = light < 0 ? 20 : 20 + light;
            bool lit = gm_dither(x, y, level);
            int32_t hx = nx + 90, hy = ny + 100;
            if (hx * hx + hy * hy < 40 * 40) lit = true;
            frame[y * gm_w + x] = lit ? 1 : 0;
        }
}

// Turns a point (scaled by gm_one) by yaw, then pitch, then roll.
static void turn3(int64_t v[3], int32_t yaw, int32_t pitch, int32_t roll) {
    int64_t x = v[0], y = v[1], z = v[2], t;
    t = (x * gm_cos(yaw) + z * gm_sin(yaw)) / gm_one;
    z = (z * gm_cos(yaw) - x * gm_sin(yaw)) / gm_one;
    x = t;
    t = (y * gm_cos(pitch) - z * gm_sin(pitch)) / gm_one;
    z = (y * gm_sin(pitch) + z * gm_cos(pitch)) / gm_one;
    y = t;
    t = (x * gm_cos(roll) - y * gm_sin(roll)) / gm_one;
    y = (x * gm_sin(roll) + y * gm_cos(roll)) / gm_one;
    x = t;
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void scene_cube(uint8_t *frame, int32_t k, int32_t n) {
    // A quarter turn per loop: the cube (and its ring of twelve moons)
    // looks the same after it.
    int32_t yaw = (int32_t)((int64_t)k * (gm_turn / 4) / n) + deg(20);
    const int32_t pitch = deg(26), roll = deg(8);
    const int32_t dist = 5 * gm_one, focal = 185, cx = 160, cy = 112;
    static const int8_t corner[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const int8_t faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                                       {1, 5, 6, 2}, {4, 5, 1, 0}, {3, 2, 6, 7}};
    static const int8_t normal[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    auto project = [&](const int64_t v[3], int32_t *sx, int32_t *sy) {
        *sx = (int32_t)(cx * gm_sub + v[0] * focal * gm_sub / (v[2] + dist));
        *sy = (int32_t)(cy * gm_sub + v[1] * focal * gm_sub / (v[2] + dist));
    };
    int32_t px[8], py[8];
    for (int32_t i = 0; i < 8; i++) {
        int64_t v[3] = {corner[i][0] * (int64_t)gm_one, corner[i][1] * (int64_t)gm_one, corner[i][2] * (int64_t)gm_one};
        turn3(v, yaw, pitch, roll);
        project(v, &px[i], &py[i]);
    }
    uint8_t id[gm_w * gm_h];
    std::memset(id, 0, sizeof id);
    for (int32_t f = 0; f < 6; f++) {
        const int8_t *q = faces[f];
        // Screen-space winding decides which faces look at the viewer.
        int64_t area = 0;
        int32_t x0 = gm_w, x1 = 0, y0 = gm_h, y1 = 0;
        for (int32_t e = 0; e < 4; e++) {
            int32_t a = q[e], b = q[(e + 1) % 4];
            area += (int64_t)px[a] * py[b] - (int64_t)px[b] * py[a];
            if (px[a] / gm_sub < x0) x0 = px[a] / gm_sub;
            if (px[a] / gm_sub > x1) x1 = px[a] / gm_sub;
            if (py[a] / gm_sub < y0) y0 = py[a] / gm_sub;
            if (py[a] / gm_sub > y1) y1 = py[a] / gm_sub;
        }
        if (area <= 0) continue;
        int64_t nv[3] = {normal[f][0] * (int64_t)gm_one, normal[f][1] * (int64_t)gm_one,
                         normal[f][2] * (int64_t)gm_one};
        turn3(nv, yaw, pitch, roll);
        // Light from the upper left, in front of the cube.
        int64_t dot = (-nv[0] * 7 - nv[1] * 9 - nv[2] * 10) / 16;
        int32_t level = 36 + (dot > 0 ? (int32_t)(dot * 215 / gm_one) : 0);
        for (int32_t y = y0 < 0 ? 0 : y0; y <= y1 && y < gm_h; y++)
            for (int32_t x = x0 < 0 ? 0 : x0; x <= x1 && x < gm_w; x++) {
                int64_t sx = x * gm_sub + 8, sy = y * gm_sub + 8;
                bool inside = true;
                for (int32_t e = 0; e < 4 && inside; e++) {
                    int32_t a = q[e], b = q[(e + 1) % 4];
                    inside = (px[b] - px[a]) * (sy - py[a]) - (py[b] - py[a]) * (sx - px[a]) >= 0;
                }
                if (!inside) continue;
                id[y * gm_w + x] = (uint8_t)(f + 1);
                frame[y * gm_w + x] = gm_dither(x, y, level) ? 1 : 0;
            }
    }
    // Outline wherever the face changes.
    for (int32_t y = 0; y < gm_h - 1; y++)
        for (int32_t x = 0; x < gm_w - 1; x++) {
            int32_t i = y * gm_w + x;
            if (id[i] != id[i + 1] || id[i] != id[i + gm_w]) {
                frame[i] = 1;
                if (id[i] == 0) frame[i + 1] = 1;
            }
        }
    // Twelve small moons circle the cube; behind it they are hidden.
    for (int32_t m = 0; m < 12; m++) {
        int32_t a = m * gm_turn / 12;
        int64_t v[3] = {(int64_t)gm_cos(a) * 12 / 5, 0, (int64_t)gm_sin(a) * 12 / 5};
        turn3(v, yaw, pitch, roll);
        int32_t sx, sy;
        project(v, &sx, &sy);
        int32_t r = (int32_t)(5 * gm_sub * dist / (v[2] + dist));
        if (v[2] > 0) {
            // Behind: draw only where the cube does not cover.
            uint8_t dot[gm_w * gm_h];
            gm_clear(dot);
            gm_disc(dot, sx, sy, r);
            for (int32_t i = 0; i < gm_w * gm_h; i++)
                if (dot[i] && !id[i]) frame[i] = 1;
        } else {
            gm_disc(frame, sx, sy, r + 2 * gm_sub);
            gm_disc(frame, sx, sy, r, true);
            gm_disc(frame, sx, sy, r - 2 * gm_sub > 0 ? r - 2 * gm_sub : 0, true);
        }
    }
}
