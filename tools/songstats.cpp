/*
 * Measures one pass of a song: its levels, the texture of each block, the change between
 * neighbouring blocks and the repetition of onsets at the beat. songstats_analyse first fixes the
 * length of the pass, then runs the transforms tick by tick to collect flux, block power and raw
 * chroma. Onsets and block features come from those, and the distances between blocks come last.
 * The order matters: onset thresholds need the flux of the whole pass, and the distances are
 * scaled by spreads taken over finished blocks.
 */
#include "tools/songstats.h"
#include <algorithm>
#include <cmath>

namespace {

// The short transform follows onsets and brightness tick by tick; the long
// one resolves semitones down to the bass for the pitch classes.
constexpr int fft_size = 2048;
constexpr int bins = fft_size / 2 + 1;
constexpr int chroma_size = 8192;
// Four ticks are 4300 frames, so successive windows of 8192 frames overlap by almost half and no
// frame between them is skipped.
constexpr int chroma_every = 4;  // ticks between long transforms
constexpr double rate = 44100.0;

// A transform size with its Hann window and twiddle factors.
struct fft_plan {
    // Must be a power of two for the radix-2 transform. re and im are scratch space that each
    // spectrum call overwrites, so one plan cannot serve two calls at once.
    int n;
    std::vector<double> window, cos_w, sin_w, re, im;
};

fft_plan make_plan(int n) {
    fft_plan p{n,
               std::vector<double>(n),
               std::vector<double>(n / 2),
               std::vector<double>(n / 2),
               std::vector<double>(n),
               std::vector<double>(n)};
    for (int i = 0; i < n; i++) p.window[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / n);
    for (int k = 0; k < n / 2; k++) {
        p.cos_w[k] = std::cos(2.0 * M_PI * k / n);
        p.sin_w[k] = -std::sin(2.0 * M_PI * k / n);
    }
    return p;
}

// Magnitude spectrum (n / 2 + 1 bins) of the Hann-windowed n frames from
// `start` (zeros past the end), samples scaled to +-1: an in-place radix-2
// transform.
void spectrum(fft_plan *p, const int16_t *s, uint64_t count, uint64_t start, double *mag) {
    const int n = p->n;
    double *re = p->re.data(), *im = p->im.data();
    for (int i = 0; i < n; i++) {
        uint64_t at = start + i;
        re[i] = at < count ? s[at] / 32768.0 * p->window[i] : 0.0;
        im[i] = 0.0;
    }
    // Puts the input in bit-reversed order, with j counting from the top bit down: for n = 8 it
    // runs 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j keeps a pair from being swapped back.
    for (int i = 1, j = 0; i < n; i++) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(re[i], re[j]);
    }
    for (int len = 2; len <= n; len <<= 1)
        for (int i = 0; i < n; i += len)
            for (int k = 0, step = n / len; k < len / 2; k++) {
                // One table serves every stage by striding: with n = 2048 and len = 8 the step is
                // 256, so k = 1 reads the angle of an eighth of a turn.
                double wr = p->cos_w[k * step], wi = p->sin_w[k * step];
                int a = i + k, b = a + len / 2;
                double vr = re[b] * wr - im[b] * wi, vi = re[b] * wi + im[b] * wr;
                // The b half is written first because it needs the old value at a.
                re[b] = re[a] - vr, im[b] = im[a] - vi;
                re[a] += vr, im[a] += vi;
            }
    for (int k = 0; k <= n / 2; k++) mag[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
}

// The K-weighting of loudness meters (a high shelf of about +4 dB above
// 1.5 kHz, then a high-pass near 38 Hz), designed for 44100 Hz.
struct kweight {
    // The first index is the filter stage, shelf then high-pass. z is the memory carried from
    // sample to sample, so a kweight belongs to one continuous signal.
    double b[2][3], a[2][3], z[2][2];
};

kweight make_kweight() {
    kweight k{};
    double f0 = 1681.974450955533, q = 0.7071752369554196, t = std::tan(M_PI * f0 / rate);
    double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + t / q + t * t;
    double shelf_b[3] = {(vh + vb * t / q + t * t) / a0, 2.0 * (t * t - vh) / a0, (vh - vb * t / q + t * t) / a0};
    double shelf_a[3] = {1.0, 2.0 * (t * t - 1.0) / a0, (1.0 - t / q + t * t) / a0};
    f0 = 38.13547087602444, q = 0.5003270373238773, t = std::tan(M_PI * f0 / rate);
    a0 = 1.0 + t / q + t * t;
    // These terms sum to zero, so a constant offset in the input dies away.
    double high_b[3] = {1.0, -2.0, 1.0};
    double high_a[3] = {1.0, 2.0 * (t * t - 1.0) / a0, (1.0 - t / q + t * t) / a0};
    for (int i = 0; i < 3; i++) {
        k.b[0][i] = shelf_b[i], k.a[0][i] = shelf_a[i];
        k.b[1][i] = high_b[i], k.a[1][i] = high_a[i];
    }
    return k;
}

double kweight_run(kweight *k, double x) {
    for (int s = 0; s < 2; s++) {
        double y = k->b[s][0] * x + k->z[s][0];
        // Uses the old z[s][1], so it has to come before the line that replaces it.
        k->z[s][0] = k->b[s][1] * x - k->a[s][1] * y + k->z[s][1];
        k->z[s][1] = k->b[s][2] * x - k->a[s][2] * y;
        x = y;
    }
    return x;
}

// Takes a power, not an amplitude. The floor of -200 meets the curve at 1e-20 and keeps log10 away
// from zero.
double db(double power) { return power > 1e-20 ? 10.0 * std::log10(power) : -200.0; }

}  // namespace

// Sorts its own copy; the caller's change lists must stay in block order. An even count gives the
// mean of the middle two: 1, 2, 4, 9 gives 3.
double songstats_median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double songstats_true_peak_db(const int16_t *s, uint64_t count) {
    // Four phases of a Blackman-windowed sinc, 12 taps each side.
    constexpr int over = 4, half = 12;
    double taps[over][2 * half];
    for (int p = 0; p < over; p++)
        for (int i = 0; i < 2 * half; i++) {
            // For p = 1, x runs from -11.25 to 11.75, within the window, which falls to zero at
            // 12. Phase 0 is the sample itself and is not filtered below.
            double x = (i - half + 1) - (double)p / over;  // distance to sample i - half + 1
            double w = 0.42 + 0.5 * std::cos(M_PI * x / half) + 0.08 * std::cos(2.0 * M_PI * x / half);
            taps[p][i] = (x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x)) * w;
        }
    // Zeros around the signal, so every window reads inside the copy.
    std::vector<double> x(count + 2 * half, 0.0);
    for (uint64_t n = 0; n < count; n++) x[n + half] = s[n];
    double peak = 0.0;
    for (uint64_t n = 0; n < count; n++) {
        peak = std::max(peak, std::fabs(x[n + half]));
        // The sum for phase p is the signal p quarters of a sample after n. At n = count - 1 the
        // last tap reads x[count + 23], the final element of the padded copy.
        const double *w = &x[n + 1];  // sample n - half + 1
        for (int p = 1; p < over; p++) {
            double y = 0.0;
            for (int i = 0; i < 2 * half; i++) y += w[i] * taps[p][i];
            peak = std::max(peak, std::fabs(y));
        }
    }
    return peak > 0.0 ? 20.0 * std::log10(peak / 32768.0) : -200.0;
}

bool songstats_analyse(const int16_t *s, uint64_t count, const std::vector<songstats_tick> &ticks,
                       songstats_report *r) {
    *r = songstats_report{};
    // The first pass: up to the tick at which the order goes back.
    size_t n = 0;
    // Orders 0 0 1 1 0 give n = 4. Ticks that would start at or past the end of the render are
    // left out, so each tick kept has at least one frame.
    while (n < ticks.size() && (n == 0 || ticks[n].order >= ticks[n - 1].order) && (uint64_t)n * songstats_hop < count)
        n++;
    // Orders do not fall within the pass, so equal first and last orders mean a single order and
    // no boundary to measure.
    if (n == 0 || count == 0 || ticks[n - 1].order == ticks[0].order) return false;
    uint64_t frames = std::min<uint64_t>(count, (uint64_t)n * songstats_hop);
    r->frames = frames;

    double energy = 0.0, peak = 0.0;
    for (uint64_t i = 0; i < frames; i++) {
        r->clipped += s[i] == 32767 || s[i] == -32768;
        energy += (double)s[i] * s[i];
        peak = std::max(peak, std::fabs((double)s[i]));
    }
    r->rms_db = db(energy / frames / (32768.0 * 32768.0));
    r->peak_db = peak > 0.0 ? 20.0 * std::log10(peak / 32768.0) : -200.0;
    r->true_peak_db = songstats_true_peak_db(s, frames);

    // Per tick: spectral flux of the log-compressed magnitudes (the onset
    // envelope), and the power spectrum summed into the tick's block.
    std::vector<double> flux(n, 0.0);
    // prev starts at zero, so tick 0 counts its whole spectrum as a rise; the onset search leaves
    // that tick out.
    std::vector<double> mag(bins), prev(bins, 0.0), long_mag(chroma_size / 2 + 1);
    fft_plan short_plan = make_plan(fft_size), long_plan = make_plan(chroma_size);
    std::vector<std::vector<double>> block_power;
    for (size_t t = 0; t < n; t++) {
        // Tick 0 opens a block, which is what lets the back() calls below go unguarded. blocks and
        // block_power grow together and share indices.
        bool starts = t == 0 || ticks[t].order != ticks[t - 1].order || ticks[t].row / 16 != ticks[t - 1].row / 16;
        if (starts) {
            songstats_block b{};
            b.order = ticks[t].order;
            b.first_row = ticks[t].row / 16 * 16;
            b.first_frame = (uint64_t)t * songstats_hop;
            r->blocks.push_back(b);
            block_power.emplace_back(bins, 0.0);
        }
        spectrum(&short_plan, s, frames, (uint64_t)t * songstats_hop, mag.data());
        double f = 0.0;
        for (int k = 1; k < bins; k++) {
            // The logarithm lets quiet partials count beside loud ones, and only rises are added,
            // so a decaying note gives no flux.
            double c = std::log1p(100.0 * mag[k]);
            if (c > prev[k]) f += c - prev[k];
            prev[k] = c;
            block_power.back()[k] += mag[k] * mag[k];
        }
        flux[t] = f;
        if (t % chroma_every == 0) {
            spectrum(&long_plan, s, frames, (uint64_t)t * songstats_hop, long_mag.data());
            songstats_block &k = r->blocks.back();
            for (int j = 1; j <= chroma_size / 2; j++) {
                double hz = j * rate / chroma_size;
                if (hz < 55.0 || hz > 4000.0) continue;
                // Rounds to the nearest semitone from 440 Hz. The remainder can be negative, hence
                // the second step: 262 Hz is -9 semitones, which becomes 3, a C.
                int pc = ((int)std::lround(12.0 * std::log2(hz / 440.0)) % 12 + 12) % 12;
                k.chroma[pc] += long_mag[j];
            }
        }
    }

    // Onsets: local maxima of the flux above its moving average over about
    // a bar plus half the song's flux spread.
    double mean = 0.0, var = 0.0;
    for (double f : flux) mean += f;
    mean /= n;
    for (double f : flux) var += (f - mean) * (f - mean);
    double spread = std::sqrt(var / n);
    std::vector<double> local(n);
    const int reach = 48;
    for (size_t t = 0; t < n; t++) {
        // The window is cut at both ends of the song, and the sum is divided by the ticks really
        // in it: 49 at t = 0, at most 97. The comparison keeps the unsigned subtraction from
        // wrapping.
        size_t a = t > (size_t)reach ? t - reach : 0, e = std::min(n, t + reach + 1);
        double sum = 0.0;
        for (size_t i = a; i < e; i++) sum += flux[i];
        local[t] = sum / (e - a);
    }
    std::vector<uint8_t> onset(n, 0);
    // A strict rise before and >= after mark a flat peak once, at its first tick: in 1 5 5 2 only
    // the first 5 can qualify.
    for (size_t t = 1; t + 1 < n; t++)
        onset[t] = flux[t] > flux[t - 1] && flux[t] >= flux[t + 1] && flux[t] > local[t] + 0.5 * spread;

    // Block features.
    std::vector<double> weighted(frames);
    kweight kw = make_kweight();
    // Filtered in one run over the pass, so the filter does not restart with a transient at each
    // block.
    for (uint64_t i = 0; i < frames; i++) weighted[i] = kweight_run(&kw, s[i] / 32768.0);
    for (size_t b = 0; b < r->blocks.size(); b++) {
        songstats_block &k = r->blocks[b];
        uint64_t end = b + 1 < r->blocks.size() ? r->blocks[b + 1].first_frame : frames;
        k.frames = end - k.first_frame;
        double e = 0.0, top = 0.0;
        for (uint64_t i = k.first_frame; i < end; i++) {
            double w = weighted[i];
            e += w * w;
            top = std::max(top, std::fabs((double)s[i]));
        }
        // The constant cancels in the distances between blocks, which use differences.
        k.loudness = -0.691 + db(e / k.frames);
        k.peak = db(top * top / (32768.0 * 32768.0));
        double total = 0.0, moment = 0.0, tonal = 0.0;
        for (int j = 1; j < bins; j++) {
            double hz = j * rate / fft_size, p = block_power[b][j];
            total += p;
            moment += p * hz;
        }
        for (double c : k.chroma) tonal += c;
        // The centroid is weighted by power and held at 55 Hz or above, so the result is not
        // negative: 880 Hz gives 4. A silent block gives 0.
        k.brightness = total > 0.0 ? std::log2(std::max(moment / total, 55.0) / 55.0) : 0.0;
        // Makes the shares sum to 1; a silent block gets equal shares instead of a division by
        // zero.
        for (double &c : k.chroma) c = tonal > 0.0 ? c / tonal : 1.0 / 12.0;
        size_t t0 = k.first_frame / songstats_hop, t1 = end / songstats_hop;
        int count_onsets = 0;
        for (size_t t = t0; t < t1 && t < n; t++) count_onsets += onset[t];
        // A rate rather than a count, so short blocks compare with long ones: 8 onsets in 96
        // ticks, about 2.34 s, give 3.4.
        k.onsets = count_onsets / (k.frames / rate);
    }

    // Spreads of the features over the song.
    size_t nb = r->blocks.size();
    double m[3] = {}, v[3] = {}, mc[12] = {}, vc = 0.0;
    auto feature = [](const songstats_block &k, int f) {
        return f == 0 ? k.loudness : f == 1 ? k.brightness : k.onsets;
    };
    for (const songstats_block &k : r->blocks) {
        for (int f = 0; f < 3; f++) m[f] += feature(k, f) / nb;
        for (int c = 0; c < 12; c++) mc[c] += k.chroma[c] / nb;
    }
    for (const songstats_block &k : r->blocks) {
        for (int f = 0; f < 3; f++) v[f] += (feature(k, f) - m[f]) * (feature(k, f) - m[f]) / nb;
        for (int c = 0; c < 12; c++) vc += (k.chroma[c] - mc[c]) * (k.chroma[c] - mc[c]) / nb;
    }
    for (size_t b = 0; b + 1 < nb; b++) {
        const songstats_block &a = r->blocks[b], &c = r->blocks[b + 1];
        double sum = 0.0;
        for (int f = 0; f < 3; f++) {
            // A feature that is constant over the song has no spread and adds nothing.
            double d = v[f] > 0.0 ? (feature(c, f) - feature(a, f)) / std::sqrt(v[f]) : 0.0;
            sum += d * d;
        }
        double dc = 0.0;
        for (int j = 0; j < 12; j++) dc += (c.chroma[j] - a.chroma[j]) * (c.chroma[j] - a.chroma[j]);
        // The twelve chroma differences are pooled into one term, so pitch weighs as much as each
        // other feature.
        sum += vc > 0.0 ? dc / vc : 0.0;
        double change = std::sqrt(sum / 4.0);
        (a.order != c.order ? r->boundary_changes : r->inside_changes).push_back(change);
    }
    double inside = songstats_median(r->inside_changes);
    // Without inside pairs, or with a median of zero, the ratio is reported as 0.
    r->texture_ratio = inside > 0.0 ? songstats_median(r->boundary_changes) / inside : 0.0;

    // Beat: autocorrelation of the onset envelope with its slow trend removed.
    std::vector<double> env(n);
    for (size_t t = 0; t < n; t++) env[t] = flux[t] - local[t];
    double zero = 0.0;
    for (double e : env) zero += e * e;
    double best = 0.0;
    for (int lag = songstats_beat_ticks - 1; lag <= songstats_beat_ticks + 1; lag++) {
        double sum = 0.0;
        for (size_t t = 0; t + lag < n; t++) sum += env[t] * env[t + lag];
        // Dividing by the energy at lag zero makes the figure independent of level. best starts at
        // 0, so a negative correlation is reported as 0.
        best = std::max(best, zero > 0.0 ? sum / zero : 0.0);
    }
    r->beat_autocorrelation = best;
    return true;
}
