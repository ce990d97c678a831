// The song's instruments, drawn sample by sample into the work buffer and
// stored in slot order (the module keeps sample data in that order): drums
// and effects as filtered noise and swept oscillators, tonal instruments as
// sums of sines. A looping instrument is an attack followed by a loop whose
// partials all run a whole number of cycles, so the loop joins without a
// click. The last slot, an atmosphere, takes exactly the bytes that remain.
#include "assets/gen/song.h"

// Sine table for a loop of p samples: entry k is sin(2 pi k / p).
static double syn_tab[32768];
static int32_t syn_tab_size = 0;

static void syn_table(int32_t p) {
    if (syn_tab_size == p) return;
    for (int32_t k = 0; k < p; k++) syn_tab[k] = syn_sin((double)k / p);
    syn_tab_size = p;
}

// sin^2 rise from 0 to 1 as u goes from 0 to 1: a soft attack.
static double syn_rise(double u) {
    if (u >= 1.0) return 1.0;
    double s = syn_sin(0.25 * u);
    return s * s;
}

// Applies that rise over the first ls samples.
static void syn_attack(int32_t n, int32_t ls) {
    for (int32_t t = 0; t < ls && t < n; t++) syn_buf[t] *= syn_rise((double)t / ls);
}

// Square wave of phase ph (turns), +1 for the first half.
static double syn_square(double ph) {
    double f = ph - (double)(int64_t)ph;
    return f < 0.5 ? 1.0 : -1.0;
}

// Six detuned square waves: the metallic core of the cymbals.
struct syn_metal {
    double ph[6];
};
static double syn_metal_run(syn_metal *m, double scale, double rate) {
    static const double hz[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double s = 0.0;
    for (int i = 0; i < 6; i++) {
        m->ph[i] += hz[i] * scale / rate;
        s += syn_square(m->ph[i]);
    }
    return s / 6.0;
}

// A drum that thumps: a sine falling to f0 from f0 + a1 and f0 + a2 (with
// time constants t1 and t2 seconds), dying away over tau, over a burst of
// low-passed noise, driven into a soft limit.
struct syn_thump {
    double f0, a1, t1, a2, t2, tau, noise_hz, noise_amp, noise_tau, drive;
};
static void draw_thump(int32_t n, double fs, const syn_thump *d) {
    syn_biquad lp{};
    syn_lowpass(&lp, d->noise_hz, 0.7, fs);
    double ph = 0.0;
    for (int32_t t = 0; t < n; t++) {
        double tt = t / fs;
        ph += (d->f0 + d->a1 * syn_exp(-tt / d->t1) + d->a2 * syn_exp(-tt / d->t2)) / fs;
        double x = syn_sin(ph) * syn_exp(-tt / d->tau) +
                   syn_run(&lp, syn_noise()) * d->noise_amp * syn_exp(-tt / d->noise_tau);
        syn_buf[t] = syn_softclip(x * d->drive);
    }
}

// A drum that is one thump at note 48's rate, with a short attack and a fade.
struct thump_drum {
    int slot;
    const char *name;
    int32_t n;
    const syn_thump *thump;
    uint32_t seed;
    int32_t attack, fade, volume;
    double peak;
};

static int make_thump_drum(const thump_drum &d) {
    syn_seed(d.seed);
    draw_thump(d.n, syn_rate(48), d.thump);
    syn_attack(d.n, d.attack);
    syn_fade_out(d.n, d.fade);
    return syn_store(d.slot, d.name, d.n, 0, 0, d.volume, 0, 48, d.peak);
}

static int make_kick() {
    static const syn_thump kick = {44.0, 150.0, 0.032, 300.0, 0.004, 0.22, 4000.0, 0.6, 0.003, 3.0};
    return make_thump_drum({S_KICK, "kick", 7000, &kick, 101, 10, 1200, 32, 127.0});
}

static int make_snare() {
    const double fs = syn_rate(60);
    const int32_t n = 14000;
    syn_seed(202);
    syn_biquad bp{}, hp{}, lp{};
    syn_bandpass(&bp, 3800.0, 0.6, fs);
    syn_highpass(&hp, 900.0, 0.7, fs);
    syn_lowpass(&lp, 9000.0, 0.7, fs);
    double p1 = 0.0, p2 = 0.0;
    for (int32_t t = 0; t < n; t++) {
        double tt = t / fs;
        double f = 180.0 + 60.0 * syn_exp(-tt / 0.01);
        p1 += f / fs;
        p2 += 1.6 * f / fs;
        double body = (syn_sin(p1) + 0.45 * syn_sin(p2)) * syn_exp(-tt / 0.055);
        double nz = syn_run(&lp, syn_run(&hp, syn_run(&bp, syn_noise())));
        nz *= 0.7 * syn_exp(-tt / 0.14) + 0.5 * syn_exp(-tt / 0.02);
        double x = body * 0.8 + nz * 2.2;
        if (t < 6) x *= t / 6.0;
        syn_buf[t] = syn_softclip(x * 2.2);
    }
    syn_fade_out(n, 2500);
    return syn_store(S_SNARE, "snare", n, 0, 0, 34, 0, 60, 127.0);
}

// Hats: metal and noise through high filters, with the given decay.
static void draw_hat(int32_t n, double tau, uint32_t seed) {
    const double fs = syn_rate(60);
    syn_seed(seed);
    syn_biquad mb{}, mh{}, nh{}, top{};
    syn_bandpass(&mb, 8000.0, 1.2, fs);
    syn_highpass(&mh, 5500.0, 0.7, fs);
    syn_highpass(&nh, 6000.0, 0.7, fs);
    // The band ends well below the sample's Nyquist, so the player's steps
    // between samples add little hiss above it.
    syn_lowpass(&top, 11000.0, 0.7, fs);
    syn_metal m{};
    for (int32_t t = 0; t < n; t++) {
        double tt = t / fs;
        double metal = syn_run(&mh, syn_run(&mb, syn_metal_run(&m, 2.0, fs)));
        double nz = syn_run(&nh, syn_noise());
        double env = 0.85 * syn_exp(-tt / tau) + 0.3 * syn_exp(-tt / 0.012);
        double x = syn_run(&top, metal * 1.2 + nz * 0.7) * env;
        if (t < 4) x *= t / 4.0;
        syn_buf[t] = x;
    }
}

static int make_hat() {
    const int32_t n = 3400;
    draw_hat(n, 0.018, 303);
    syn_fade_out(n, 800);
    return syn_store(S_HAT, "closed hat", n, 0, 0, 36, 0, 60, 120.0);
}

static int make_openhat() {
    const int32_t n = 18000;
    draw_hat(n, 0.2, 404);
    syn_fade_out(n, 5000);
    return syn_store(S_OPENHAT, "open hat", n, 0, 0, 30, 0, 60, 120.0);
}

static int make_clap() {
    const double fs = syn_rate(60);
    const int32_t n = 15000;
    syn_seed(505);
    syn_biquad b1{}, b2{};
    syn_bandpass(&b1, 1100.0, 1.4, fs);
    syn_bandpass(&b2, 2400.0, 1.0, fs);
    static const double burst[4] = {0.0, 0.008, 0.017, 0.026};
    for (int32_t t = 0; t < n; t++) {
        double tt = t / fs;
        double env = 0.0;
        for (int k = 0; k < 4; k++)
            if (tt >= burst[k]) env += (k < 3 ? 0.8 : 1.0) * syn_exp(-(tt - burst[k]) / 0.0035);
        if (tt >= 0.026) env += 0.75 * syn_exp(-(tt - 0.026) / 0.12);
        double nz = syn_noise();
        syn_buf[t] = syn_softclip((syn_run(&b1, nz) + 0.6 * syn_run(&b2, nz)) * env * 3.0);
    }
    syn_fade_out(n, 3000);
    return syn_store(S_CLAP, "clap", n, 0, 0, 36, 0, 60, 127.0);
}

// A cymbal wash: metal and noise above `low` Hz with a long decay.
static void draw_cymbal(int32_t n, double fs, double tau, double low, uint32_t seed) {
    syn_seed(seed);
    syn_biquad mb{}, mh{}, nh{}, top{};
    syn_bandpass(&mb, 6500.0, 0.8, fs);
    syn_highpass(&mh, low, 0.7, fs);
    syn_highpass(&nh, low + 1000.0, 0.7, fs);
    syn_lowpass(&top, 10000.0, 0.7, fs);
    syn_metal m1{}, m2{};
    for (int32_t t = 0; t < n; t++) {
        double tt = t / fs;
        double metal = syn_metal_run(&m1, 1.0, fs) + syn_metal_run(&m2, 1.47, fs);
        metal = syn_run(&mh, syn_run(&mb, metal));
        double nz = syn_run(&nh, syn_noise());
        double env = 0.5 * syn_exp(-tt / 0.06) + syn_exp(-tt / tau);
        if (t < 60) env *= t / 60.0;
        syn_buf[t] = syn_run(&top, metal * 0.9 + nz * 0.8) * env;
    }
}

static int make_crash() {
    const double fs = syn_rate(60);
    const int32_t n = 72000;
    draw_cymbal(n, fs, 0.85, 4000.0, 606);
    syn_fade_out(n, 20000);
    return syn_store(S_CRASH, "crash", n, 0, 0, 28, 0, 60, 124.0);
}

// Additive bass: a saw with a sub, its filter closing during the attack,
// then eight steady cycles of 256 samples that loop.
static int make_bass() {
    const int32_t p = 256, ls = 4096, ll = 2048, n = ls + ll + 2;
    syn_table(p);
    double gain[65];
    for (int32_t b = 0; b < n; b += 32) {
        double tc = b < ls ? b : ls;
        double hc = 4.5 + 22.0 * syn_exp(-tc / 700.0);
        double a = 0.62 + 0.38 * syn_exp(-tc / 1500.0);
        for (int h = 1; h <= 64; h++) {
            double r = h / hc;
            gain[h] = a * (h == 1 ? 1.2 : 1.0) / h / (1.0 + r * r);
        }
        for (int32_t t = b; t < b + 32 && t < n; t++) {
            double s = 0.0;
            // Half a cycle in, where the saw crosses zero, so notes start softly.
            for (int h = 1; h <= 64; h++) s += gain[h] * syn_tab[(h * (t + 128)) % p];
            syn_buf[t] = s;
        }
    }
    return syn_store(S_BASS, "bass", n, ls, ll, 30, 12, 0, 124.0);
}

// Sum of band-limited saws, voice v running cyc[v] cycles per p samples,
// each harmonic weighted by amp[v] / h and a low-pass at `cut` cycles.
static void add_saws(int32_t n, int32_t p, const int32_t *cyc, const double *amp, int voices, double cut, int max_h) {
    syn_table(p);
    for (int v = 0; v < voices; v++) {
        int64_t k0 = syn_rand() % (uint32_t)p;
        for (int h = 1; h <= max_h && cyc[v] * h < p * 15 / 32; h++) {
            double r = cyc[v] * h / cut;
            double g = amp[v] / h / (1.0 + r * r);
            for (int32_t t = 0; t < n; t++) syn_buf[t] += g * syn_tab[(h * (cyc[v] * (int64_t)t + k0)) % p];
        }
    }
}

static int make_reese() {
    const int32_t p = 25600, ls = 512, n = ls + p + 2;
    syn_seed(808);
    syn_clear(n);
    static const int32_t cyc[3] = {99, 100, 101};
    static const double amp[3] = {0.5, 0.5, 0.5};
    add_saws(n, p, cyc, amp, 3, 700.0, 40);
    // A sine sub under the saws.
    int64_t k0 = syn_rand() % p;
    for (int32_t t = 0; t < n; t++) syn_buf[t] += 0.7 * syn_tab[(100 * (int64_t)t + k0) % p];
    syn_attack(n, ls);
    return syn_store(S_REESE, "reese bass", n, ls, p, 44, 12, 0, 124.0);
}

// Chord pads: three detuned saws per chord tone over a loop of 25600 samples
// in which the root runs 200 cycles (a 128-sample cycle), the third 238 or
// 252 (within two cents of equal temperament) and the fifth 300.
static int make_pad(int slot, const char *name, int32_t third, uint32_t seed) {
    const int32_t p = 25600, ls = 3072, n = ls + p + 2;
    syn_seed(seed);
    syn_clear(n);
    const int32_t cyc[12] = {100, 199, 200, 201, third - 1, third, third + 1, 299, 300, 301, 399, 401};
    const double amp[12] = {0.5, 0.34, 0.34, 0.34, 0.27, 0.27, 0.27, 0.25, 0.25, 0.25, 0.22, 0.22};
    add_saws(n, p, cyc, amp, 12, 1700.0, 120);
    syn_attack(n, ls);
    return syn_store(slot, name, n, ls, p, 34, 0, 0, 124.0);
}

// Chord stabs: the pad's chord, brighter, with a closing filter and decay.
static int make_stab(int slot, const char *name, int32_t third, uint32_t seed) {
    const int32_t p = 25600, n = 16000, blk = 64;
    syn_seed(seed);
    syn_clear(n);
    syn_table(p);
    const int32_t cyc[9] = {100, 200, 201, third, third + 1, 300, 301, 400, 401};
    const double amp[9] = {0.45, 0.4, 0.4, 0.32, 0.32, 0.3, 0.3, 0.22, 0.22};
    for (int v = 0; v < 9; v++) {
        int64_t k0 = syn_rand() % p;
        for (int h = 1; cyc[v] * h < 12000; h++) {
            for (int32_t b = 0; b < n; b += blk) {
                double cut = 1400.0 + 7000.0 * syn_exp(-b / 1800.0);
                double r = cyc[v] * h / cut;
                double g = amp[v] / h / (1.0 + r * r) * syn_exp(-b / 4200.0);
                for (int32_t t = b; t < b + blk; t++) syn_buf[t] += g * syn_tab[(h * (cyc[v] * (int64_t)t + k0)) % p];
            }
        }
    }
    syn_attack(n, 24);
    syn_fade_out(n, 3000);
    return syn_store(slot, name, n, 0, 0, 30, 0, 0, 124.0);
}

// Lead: a pulse made of two saws whose phase gap (the pulse width) sweeps
// from 0.5 to 0.28 and back once per loop of 1024 cycles of 32 samples.
// The short cycle keeps the melody's notes in the accurate middle of the
// period table.
static int make_lead() {
    const int32_t p = 32768, ls = 256, n = ls + p + 2;
    for (int32_t t = 0; t < n; t++) {
        int32_t tm = t % p;
        double w = 0.5 - 0.22 * (1.0 - syn_sin((double)tm / p + 0.25)) / 2.0;
        double x1 = (double)tm / 32.0, x2 = x1 + w;
        double s = 0.0;
        for (int h = 1; h <= 15; h++) {
            double r = h / 9.0;
            s += (syn_sin(h * x1) - syn_sin(h * x2)) / h / (1.0 + r * r);
        }
        syn_buf[t] = s;
    }
    syn_attack(n, ls);
    return syn_store(S_LEAD, "pwm lead", n, ls, p, 46, -24, 0, 124.0);
}

static int make_pluck() {
    const int32_t n = 12000, blk = 32;
    double gain[16];
    for (int32_t b = 0; b < n; b += blk) {
        double hc = 1.6 + 18.0 * syn_exp(-b / 500.0);
        double a = syn_exp(-b / 2800.0);
        for (int h = 1; h <= 15; h++) {
            double r = h / hc;
            gain[h] = a * (h & 1 ? 1.0 : 0.35) / h / (1.0 + r * r);
        }
        for (int32_t t = b; t < b + blk && t < n; t++) {
            double s = 0.0;
            for (int h = 1; h <= 15; h++) s += gain[h] * syn_sin(h * (t / 32.0));
            syn_buf[t] = s;
        }
    }
    syn_attack(n, 16);
    syn_fade_out(n, 2000);
    return syn_store(S_PLUCK, "pluck", n, 0, 0, 36, -24, 0, 124.0);
}

// Chip voice for arpeggios: a quarter-width pulse, four cycles looped.
static int make_chip() {
    const int32_t ls = 64, ll = 128, n = ls + ll + 2;
    for (int32_t t = 0; t < n; t++) {
        double x = t / 32.0, s = 0.0;
        for (int h = 1; h <= 15; h++) {
            double r = h / 12.0;
            s += (syn_sin(h * x) - syn_sin(h * (x + 0.25))) / h / (1.0 + r * r);
        }
        syn_buf[t] = s;
    }
    syn_attack(n, 32);
    return syn_store(S_CHIP, "chip", n, ls, ll, 22, -24, 0, 120.0);
}

// Struck instruments: partials (ratio to a 32-sample cycle, level, decay in
// samples), summed with a soft onset.
struct syn_partial {
    double ratio, amp, tau;
};
static void draw_partials(int32_t n, const syn_partial *pt, int count) {
    syn_clear(n);
    for (int i = 0; i < count; i++)
        for (int32_t t = 0; t < n; t++)
            syn_buf[t] += pt[i].amp * syn_exp(-t / pt[i].tau) * syn_sin(pt[i].ratio * t / 32.0);
}

static int make_bell() {
    const int32_t n = 44000;
    static const syn_partial pt[7] = {{1.0, 1.0, 31000},  {2.0, 0.45, 15500}, {3.0, 0.18, 10000}, {4.16, 0.3, 6600},
                                      {5.43, 0.18, 4000}, {6.8, 0.1, 2700},   {8.9, 0.06, 1300}};
    draw_partials(n, pt, 7);
    syn_attack(n, 6);
    syn_fade_out(n, 6000);
    return syn_store(S_BELL, "bell", n, 0, 0, 30, -24, 0, 124.0);
}

static int make_sub() {
    const int32_t ls = 256, ll = 1024, n = ls + ll + 2;
    for (int32_t t = 0; t < n; t++) syn_buf[t] = syn_sin(t / 256.0);
    syn_attack(n, ls);
    return syn_store(S_SUB, "sub", n, ls, ll, 22, 12, 0, 124.0);
}

// Riser: noise through a band-pass climbing from 300 Hz to 6 kHz, with a
// rising tone, over exactly 32 rows at the speed of 6 ticks.
static int make_riser() {
    const double fs = syn_rate(48);
    const int32_t n = 77570;
    syn_seed(1919);
    syn_biquad bp{};
    double ph = 0.0;
    for (int32_t t = 0; t < n; t++) {
        double u = (double)t / n;
        if ((t & 31) == 0) syn_bandpass(&bp, 300.0 * syn_pow2(4.32 * u), 2.5, fs);
        double nz = syn_run(&bp, syn_noise()) * (0.15 + 0.85 * u * u) * 2.5;
        ph += 110.0 * syn_pow2(3.0 * u) / fs;
        double tone = (syn_sin(ph) + 0.5 * syn_sin(2.0 * ph)) * 0.3 * u * u;
        syn_buf[t] = nz + tone;
    }
    syn_attack(n, 400);
    syn_fade_out(n, 64);
    return syn_store(S_RISER, "riser", n, 0, 0, 32, 0, 48, 124.0);
}

static int make_impact() {
    const double fs = syn_rate(48);
    const int32_t n = 43000;
    static const syn_thump boom = {36.0, 90.0, 0.25, 0.0, 1.0, 0.9, 700.0, 1.2, 0.2, 1.5};
    syn_seed(2020);
    draw_thump(n, fs, &boom);
    // Air above the boom, like a room answering.
    syn_biquad hp{};
    syn_highpass(&hp, 3000.0, 0.7, fs);
    for (int32_t t = 0; t < n; t++) syn_buf[t] += syn_run(&hp, syn_noise()) * 0.2 * syn_exp(-t / fs / 0.5);
    syn_attack(n, 20);
    syn_fade_out(n, 8000);
    return syn_store(S_IMPACT, "impact", n, 0, 0, 40, 0, 48, 127.0);
}

// Reverse cymbal: a cymbal played backwards, peaking after 16 rows.
static int make_revcym() {
    const double fs = syn_rate(48);
    const int32_t n = 38786;
    draw_cymbal(n, fs, 0.7, 3000.0, 2121);
    syn_fade_out(n, 6000);
    for (int32_t i = 0, j = n - 1; i < j; i++, j--) {
        double a = syn_buf[i];
        syn_buf[i] = syn_buf[j];
        syn_buf[j] = a;
    }
    syn_fade_out(n, 64);
    return syn_store(S_REVCYM, "reverse cymbal", n, 0, 0, 32, 0, 48, 124.0);
}

// Choir: three detuned voices whose harmonics follow the formants of "ah".
static int make_choir() {
    const int32_t p = 25600, ls = 4096, n = ls + p + 2;
    syn_seed(2222);
    syn_clear(n);
    syn_table(p);
    static const int32_t cyc[3] = {398, 400, 402};
    for (int v = 0; v < 3; v++) {
        int64_t k0 = syn_rand() % p;
        for (int h = 1; cyc[v] * h < 12000; h++) {
            double f = (double)cyc[v] * h / p * syn_rate(57);
            double a = (f - 750.0) / 130.0, b = (f - 1150.0) / 140.0, c = (f - 2700.0) / 200.0;
            double g = 1.0 / (1.0 + a * a) + 0.55 / (1.0 + b * b) + 0.25 / (1.0 + c * c) + 0.06 / h;
            for (int32_t t = 0; t < n; t++) syn_buf[t] += g * syn_tab[(h * (cyc[v] * (int64_t)t + k0)) % p];
        }
    }
    syn_attack(n, ls);
    return syn_store(S_CHOIR, "choir", n, ls, p, 28, -12, 0, 124.0);
}

static int make_tom() {
    static const syn_thump tom = {90.0, 80.0, 0.06, 0.0, 1.0, 0.22, 3000.0, 0.3, 0.006, 1.5};
    return make_thump_drum({S_TOM, "tom", 9000, &tom, 2323, 8, 2000, 40, 124.0});
}

static int make_ride() {
    const double fs = syn_rate(60);
    const int32_t n = 40000;
    syn_seed(2424);
    syn_biquad nh{}, mb{}, top{};
    syn_highpass(&nh, 6000.0, 0.7, fs);
    syn_bandpass(&mb, 7000.0, 1.0, fs);
    syn_lowpass(&top, 11000.0, 0.7, fs);
    syn_metal m{};
    static const double ping[4] = {2480.0, 3150.0, 4430.0, 5710.0};
    for (int32_t t = 0; t < n; t++) {
        double tt = t / fs, bell = 0.0;
        for (int i = 0; i < 4; i++) bell += syn_sin(ping[i] * tt) * (i == 0 ? 0.6 : 0.35);
        double x = bell * syn_exp(-tt / 0.45) +
                   syn_run(&top, syn_run(&nh, syn_noise()) * 0.5 * syn_exp(-tt / 0.35) +
                                     syn_run(&mb, syn_metal_run(&m, 3.0, fs)) * 0.6 * syn_exp(-tt / 0.3));
        syn_buf[t] = x;
    }
    syn_attack(n, 8);
    syn_fade_out(n, 8000);
    return syn_store(S_RIDE, "ride", n, 0, 0, 22, 0, 60, 120.0);
}

static int make_zap() {
    const double fs = syn_rate(60);
    const int32_t n = 12000;
    double ph = 0.0;
    for (int32_t t = 0; t < n; t++) {
        double tt = t / fs;
        ph += (70.0 + 2600.0 * syn_exp(-tt / 0.045)) / fs;
        syn_buf[t] = (syn_sin(ph) + 0.35 * syn_sin(3.0 * ph)) * syn_exp(-tt / 0.11);
    }
    syn_attack(n, 8);
    syn_fade_out(n, 2000);
    return syn_store(S_ZAP, "zap", n, 0, 0, 28, 0, 60, 120.0);
}

static int make_keys() {
    const int32_t n = 36000;
    static const syn_partial pt[6] = {{1.0, 1.0, 29000}, {2.0, 0.28, 11000}, {3.0, 0.08, 6600},
                                      {4.0, 0.05, 4400}, {11.3, 0.12, 450},  {7.1, 0.05, 1100}};
    draw_partials(n, pt, 6);
    for (int32_t t = 0; t < n; t++) syn_buf[t] = syn_softclip(syn_buf[t] * 1.3);
    syn_attack(n, 16);
    syn_fade_out(n, 6000);
    return syn_store(S_KEYS, "keys", n, 0, 0, 28, -24, 0, 124.0);
}

// Down-lifter: a band of noise falling from 5 kHz to 200 Hz.
static int make_whoosh() {
    const double fs = syn_rate(48);
    const int32_t n = 33148;
    syn_seed(2727);
    syn_biquad bp{};
    for (int32_t t = 0; t < n; t++) {
        double u = (double)t / n;
        if ((t & 31) == 0) syn_bandpass(&bp, 5000.0 * syn_pow2(-4.64 * u), 1.5, fs);
        double env = u < 0.2 ? (u / 0.2) * (u / 0.2) : syn_exp(-(u - 0.2) * 3.5);
        syn_buf[t] = syn_run(&bp, syn_noise()) * env;
    }
    syn_fade_out(n, 3000);
    return syn_store(S_WHOOSH, "whoosh", n, 0, 0, 32, 0, 48, 124.0);
}

// Atmosphere: an A drone with slowly beating copies and a soft band of
// airy partials, periodic over its loop; its slow swell takes whatever
// bytes are left so the song ends exactly at its fixed size.
static int make_atmos() {
    const int32_t p = 32768;
    const int32_t n = song_sample_area - syn_used;
    const int32_t ls = n - p - 2;
    if (n > song_max_sample || ls < 4096) return 0;
    syn_seed(2828);
    syn_clear(n);
    syn_table(p);
    static const int32_t cyc[10] = {256, 255, 257, 384, 383, 512, 513, 609, 768, 1024};
    static const double amp[10] = {0.5, 0.25, 0.25, 0.3, 0.15, 0.25, 0.12, 0.12, 0.1, 0.06};
    for (int v = 0; v < 10; v++) {
        int64_t k0 = syn_rand() % p;
        for (int32_t t = 0; t < n; t++) syn_buf[t] += amp[v] * syn_tab[(cyc[v] * (int64_t)t + k0) % p];
    }
    for (int v = 0; v < 80; v++) {
        int64_t c = 1500 + syn_rand() % 5500;
        double a = 0.01 + 0.02 * (syn_rand() % 1000) / 1000.0;
        int64_t k0 = syn_rand() % p;
        for (int32_t t = 0; t < n; t++) syn_buf[t] += a * syn_tab[(c * t + k0) % p];
    }
    // Breathing: two slow swells per loop.
    for (int32_t t = 0; t < n; t++) syn_buf[t] *= 1.0 + 0.25 * syn_tab[(2 * (int64_t)t) % p];
    syn_attack(n, ls);
    return syn_store(S_ATMOS, "atmosphere", n, ls, p, 22, 0, 0, 124.0);
}

int song_make_samples() {
    syn_used = 0;
    return make_kick() && make_snare() && make_hat() && make_openhat() && make_clap() && make_crash() && make_bass() &&
           make_reese() && make_pad(S_PADMIN, "pad minor", 238, 909) && make_pad(S_PADMAJ, "pad major", 252, 1010) &&
           make_stab(S_STABMIN, "stab minor", 238, 1111) && make_stab(S_STABMAJ, "stab major", 252, 1212) &&
           make_lead() && make_pluck() && make_chip() && make_bell() && make_sub() && make_riser() && make_impact() &&
           make_revcym() && make_choir() && make_tom() && make_ride() && make_zap() && make_keys() && make_whoosh() &&
           make_atmos() && syn_used == song_sample_area;
}
