// Deterministic synthesis helpers for the song generator: sine and exponential
// from our own series (no maths library, whose last bits differ between
// machines), a xorshift noise source, biquad filters, and the store that
// scales a drawn instrument into signed 8-bit sample bytes.
#include "assets/gen/song.h"
#include <cstring>

// Instruments share one path and one set of state. A caller seeds the noise, designs its filters,
// writes samples into syn_buf, shapes them in place, then calls syn_store, which turns the buffer
// into bytes at syn_used and moves that mark on. The order of the calls therefore fixes both the
// noise an instrument gets and where its bytes land.
double syn_buf[syn_max];
int32_t syn_used = 0;
static uint32_t syn_state = 1;

double syn_sin(double turns) {
    // The cast drops the fraction towards zero, so a negative phase leaves a negative remainder
    // that needs one more turn. For example, -0.25 becomes 0.75, then 0.25 with the sign flipped,
    // giving -1.
    double t = turns - (double)(int64_t)turns;
    if (t < 0.0) t += 1.0;
    double sign = 1.0;
    if (t >= 0.5) {
        t -= 0.5;
        sign = -1.0;
    }
    // The second quarter mirrors the first, which keeps x within the range where the short series
    // is accurate.
    if (t > 0.25) t = 0.5 - t;
    double x = t * 6.283185307179586;
    double x2 = x * x;
    // Taylor series to x^17: below 1e-13 on [0, pi/2].
    double s = 1.0 - x2 / 272.0;
    // Nested form of the series: each divisor is the product of two neighbouring integers, from 16
    // * 17 down to 2 * 3.
    s = 1.0 - x2 / 210.0 * s;
    s = 1.0 - x2 / 156.0 * s;
    s = 1.0 - x2 / 110.0 * s;
    s = 1.0 - x2 / 72.0 * s;
    s = 1.0 - x2 / 42.0 * s;
    s = 1.0 - x2 / 20.0 * s;
    s = 1.0 - x2 / 6.0 * s;
    return sign * x * s;
}

double syn_exp(double x) {
    if (x < -700.0) return 0.0;
    const double ln2 = 0.6931471805599453;
    // Rounds to the nearest multiple of ln 2, so r stays within about 0.35 of zero and 16 terms
    // suffice. For x = 1, k is 1 and r about 0.307; the sum 1.359 doubles to 2.718.
    int k = (int)(x / ln2 + (x >= 0.0 ? 0.5 : -0.5));
    double r = x - k * ln2;
    double term = 1.0, sum = 1.0;
    for (int i = 1; i <= 16; i++) {
        term = term * r / i;
        sum += term;
    }
    for (; k > 0; k--) sum *= 2.0;
    for (; k < 0; k++) sum *= 0.5;
    return sum;
}

double syn_pow2(double x) { return syn_exp(x * 0.6931471805599453); }

// Zero would stay zero under the shifts and xors, so it is replaced by 1.
void syn_seed(uint32_t seed) { syn_state = seed ? seed : 1; }

uint32_t syn_rand() {
    uint32_t x = syn_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    syn_state = x;
    return x;
}

double syn_noise() { return (double)(int32_t)syn_rand() / 2147483648.0; }

double syn_softclip(double x) {
    if (x > 3.0) return 1.0;
    if (x < -3.0) return -1.0;
    // At x = 3 this gives 3 * 36 / 108 = 1, so the curve meets the clamps without a step.
    return x * (27.0 + x * x) / (27.0 + 9.0 * x * x);
}

double syn_rate(int note) { return 3546836.0 / pt_period(0, note); }

// Dividing by a0 here spares syn_run that work. The history x1 to y2 is left alone, so a sweep can
// redesign a running filter without restarting it.
static void syn_set(syn_biquad *f, double b0, double b1, double b2, double a0, double a1, double a2) {
    f->b0 = b0 / a0;
    f->b1 = b1 / a0;
    f->b2 = b2 / a0;
    f->a1 = a1 / a0;
    f->a2 = a2 / a0;
}

// Shared part of the biquad designs: cos(w0) and alpha for f and q.
static void syn_design(double hz, double q, double rate, double *cs, double *alpha) {
    double turns = hz / rate;
    // Past half a turn the sine, and with it alpha, would turn negative and the filter would be
    // unstable.
    if (turns > 0.49) turns = 0.49;
    *cs = syn_sin(turns + 0.25);
    *alpha = syn_sin(turns) / (2.0 * q);
}

void syn_lowpass(syn_biquad *f, double hz, double q, double rate) {
    double cs, al;
    syn_design(hz, q, rate, &cs, &al);
    syn_set(f, (1.0 - cs) / 2.0, 1.0 - cs, (1.0 - cs) / 2.0, 1.0 + al, -2.0 * cs, 1.0 - al);
}

void syn_highpass(syn_biquad *f, double hz, double q, double rate) {
    double cs, al;
    syn_design(hz, q, rate, &cs, &al);
    syn_set(f, (1.0 + cs) / 2.0, -(1.0 + cs), (1.0 + cs) / 2.0, 1.0 + al, -2.0 * cs, 1.0 - al);
}

void syn_bandpass(syn_biquad *f, double hz, double q, double rate) {
    double cs, al;
    syn_design(hz, q, rate, &cs, &al);
    syn_set(f, al, 0.0, -al, 1.0 + al, -2.0 * cs, 1.0 - al);
}

double syn_run(syn_biquad *f, double x) {
    double y = f->b0 * x + f->b1 * f->x1 + f->b2 * f->x2 - f->a1 * f->y1 - f->a2 * f->y2;
    // The older values must move first, or both delays would hold the same sample.
    f->x2 = f->x1;
    f->x1 = x;
    f->y2 = f->y1;
    f->y1 = y;
    return y;
}

void syn_clear(int32_t n) {
    for (int32_t i = 0; i < n; i++) syn_buf[i] = 0.0;
}

void syn_fade_out(int32_t n, int32_t fade) {
    // Counts back from the end: the last sample becomes 0, and the gain climbs to (fade - 1) /
    // fade. Needs fade <= n.
    for (int32_t i = 0; i < fade; i++) syn_buf[n - 1 - i] *= (double)i / fade;
}

int syn_store(int slot, const char *name, int32_t n, int32_t loop_start, int32_t loop_length, int32_t volume,
              int32_t transpose, int32_t native, double peak) {
    // Every check comes before the first write, so a refused sample leaves the slot and syn_used
    // unchanged.
    if (n <= 0 || (n & 1) || (loop_start & 1) || (loop_length & 1) || n > song_max_sample ||
        syn_used + n > song_sample_area || (loop_length > 0 && loop_start + loop_length > n))
        return 0;
    double top = 0.0;
    for (int32_t i = 0; i < n; i++) {
        double a = syn_buf[i] < 0.0 ? -syn_buf[i] : syn_buf[i];
        if (a > top) top = a;
    }
    // A silent buffer gets scale 0 instead of a division by zero.
    double scale = top > 0.0 ? peak / top : 0.0;
    int8_t *out = song_sample_data + syn_used;
    for (int32_t i = 0; i < n; i++) {
        double v = syn_buf[i] * scale;
        int32_t q = (int32_t)(v + (v >= 0.0 ? 0.5 : -0.5));
        if (q > 127) q = 127;
        if (q < -127) q = -127;
        out[i] = (int8_t)q;
    }
    // A stopped voice keeps reading byte 0, so it must be silence.
    out[0] = 0;
    // The bytes after the loop continue it, so the loop end reads on seamlessly.
    if (loop_length > 0)
        for (int32_t i = loop_start + loop_length; i < n; i++) out[i] = out[i - loop_length];
    song_slot *s = &song_slots[slot];
    std::memset(s->name, 0, sizeof s->name);
    // Copies at most 22 bytes into the cleared 23, so a longer name is cut but still ends in NUL.
    std::strncpy(s->name, name, 22);
    s->offset = syn_used;
    s->length = n;
    s->loop_start = loop_start;
    s->loop_length = loop_length;
    s->volume = volume;
    s->transpose = transpose;
    s->native = native;
    syn_used += n;
    return 1;
}
