#include "tools/modrender.h"
#include "music/driver.h"
#include "music/loader.h"
#include "music/player.h"
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include "sound/slots.h"
#include "tools/modfile.h"
#include "tools/options.h"
#include "tools/outfile.h"
#include "tools/render.h"
#include "tools/slotlog.h"
#include "tools/wav.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <unordered_set>
#include <utility>

static const char usage[] =
    "usage: modrender IN.mod OUT.wav [--rate 44100|22050] [--seconds S] [--protracker]\n"
    "                 [--gain DB] [--ticks-log FILE]\n"
    "       modrender --help | --version\n"
    "\n"
    "Renders a 4- to 32-channel MOD file to a mono WAV (16-bit at 44100 Hz, 8-bit\n"
    "at 22050 Hz) through the show's player, mixer and audio callback, 41 player\n"
    "ticks per second in 2048-frame buffers.\n"
    "--protracker plays the module as ProTracker does: a tick lasts 2.5 / tempo\n"
    "seconds (tempo 125 until an F command of 32 or more sets another), and\n"
    "ProTracker's rules apply: pattern delays, breaks and jumps, a one-shot\n"
    "sample falls silent at its end, the note's own pitch returns after an\n"
    "arpeggio or vibrato, fine slides move by their parameter, and so on.\n"
    "Without --seconds the render ends where the song comes back to a row it has\n"
    "played, with the same pattern loops pending (its end, or where it loops), or\n"
    "stops moving (speed 0), and after 30 minutes at most.\n"
    "--gain DB scales the mix before its conversion to samples (negative to make\n"
    "room, -60 to 24). Without it a render that would clip is made again with\n"
    "the gain that leaves 1 dB of room, and that gain is reported. The peak and\n"
    "the number of clipped samples are reported at the end.\n"
    "--ticks-log FILE writes one line per tick: tick order row vbcount, then per\n"
    "channel the sample, period and volume last sent to it.\n"
    "OUT.wav may be - (standard output), a pipe or a device; a regular file is\n"
    "replaced only once the whole render has been written.\n";

static struct {
    uint64_t ticks;
    uint64_t limit;       // frames at most
    uint64_t stop_frame;  // frames to keep; UINT64_MAX while playing on
    bool stop_at_end;
    int rate;
    bool protracker;
    uint64_t tick_frame;  // --protracker: first frame of the running tick
    int tick_frames;      // frames that the running tick lasts
    out_file log;
    bool logging;
    // Mix statistics over the frames kept, after the gain.
    uint64_t mixed;  // frames mixed so far
    double gain_db;
    int32_t gain_q16;          // 65536 = 0 dB
    int32_t clip_lo, clip_hi;  // accumulator values the conversion keeps
    int64_t peak;
    int32_t lowest, highest;  // the extremes themselves
    uint64_t clipped;
} run;

// The sequencing state after tick 0 of a row: the row played and whatever
// decides the rows that follow (a jump, a break, the pattern-loop counters).
// Meeting one again means the song goes on as it went from there before.
static std::unordered_set<std::string> rows_played;

// A 16-bit render without --gain is kept in memory until its end: where it
// clipped, the samples that passed full scale are kept at their true values
// too, so the render is scaled to make room without mixing it again (the
// same bytes a second render at that gain gives).
static struct {
    bool on;
    std::vector<int16_t> samples;
    std::vector<std::pair<uint64_t, int32_t>> over;  // frame, value past full scale
} capture;

static void note_row() {
    int32_t key[5 + 32];
    int n = 0;
    key[n++] = pt_curpattern;
    key[n++] = (int32_t)((pt_lineptr - pt_patterns[pt_curpattern]) / (pt_channels * 4));
    key[n++] = pt_songpos;
    key[n++] = pt_rowcount;
    key[n++] = pt_firstline;
    for (int ch = 0; ch < pt_channels && ch < 32; ch++) key[n++] = pt_pattloop[ch];
    if (!rows_played.emplace((const char *)key, sizeof key[0] * (size_t)n).second)
        run.stop_frame = run.protracker ? run.tick_frame : render_tick_frame();
}

static void on_tick() {
    if (run.logging) {
        char line[2048];
        int n = std::snprintf(line, sizeof line, "%llu %d %d %d", (unsigned long long)run.ticks, pt_songpos,
                              pt_rowcount, pt_vbcount);
        for (int ch = 0; ch < pt_channels && ch < 32; ch++)
            n += std::snprintf(line + n, sizeof line - (size_t)n, " %d %d %d", slotlog_sample[ch], slotlog_period[ch],
                               slotlog_volume[ch]);
        line[n++] = '\n';
        out_write(&run.log, line, (size_t)n);
    }
    run.ticks++;
    if (!run.stop_at_end || run.stop_frame != UINT64_MAX) return;
    if (pt_vbtempo == 0) {
        // Speed 0: the position never moves again; keep this tick's audio.
        run.stop_frame = (run.protracker ? run.tick_frame : render_tick_frame()) + (uint64_t)run.tick_frames;
    } else if (pt_vbcount == 0 && !pt_rowisheld()) {
        note_row();
    }
}

// SSE4.1 clones of the block loops where GCC makes them on x86-64. Not
// under ThreadSanitizer: the dynamic loader runs a clone's chooser before
// that runtime is up, and its instrumented entry crashes the program.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define MODRENDER_SSE41_CLONES 1
#endif

// The lowest and highest of n values, eight lanes at a time where the
// machine has vectors (the compiler splits the lanes where they are shorter).
constexpr int meter_width = 8;
typedef int32_t meter_lanes __attribute__((vector_size(4 * meter_width)));
#ifdef MODRENDER_SSE41_CLONES
// SSE4.1 has the 32-bit minimum and maximum that SSE2 lacks; AVX2 has them
// eight at a time.
[[gnu::target_clones("avx2", "sse4.1", "default")]]
#endif
static void
block_extremes(const int32_t *acc, int n, int32_t *lo_out, int32_t *hi_out) {
    int32_t lo = acc[0], hi = acc[0];
    int k = 0;
    if (n >= meter_width) {
        meter_lanes vlo, vhi;
        std::memcpy(&vlo, acc, sizeof vlo);
        vhi = vlo;
        for (; k + meter_width <= n; k += meter_width) {
            meter_lanes v;
            std::memcpy(&v, acc + k, sizeof v);
            vlo = v < vlo ? v : vlo;
            vhi = v > vhi ? v : vhi;
        }
        for (int j = 0; j < meter_width; j++) {
            lo = vlo[j] < lo ? vlo[j] : lo;
            hi = vhi[j] > hi ? vhi[j] : hi;
        }
    }
    for (; k < n; k++) {
        lo = acc[k] < lo ? acc[k] : lo;
        hi = acc[k] > hi ? acc[k] : hi;
    }
    *lo_out = lo;
    *hi_out = hi;
}

// A gain in dB as the factor the render's integer paths take: 65536 = 0 dB.
static int32_t gain_q16(double db) { return (int32_t)std::lround(65536.0 * std::pow(10.0, db / 20.0)); }

#ifdef MODRENDER_SSE41_CLONES
// SSE4.1 multiplies signed 32-bit lanes into 64 bits, four values at a time.
[[gnu::target_clones("avx2", "sse4.1", "default"), gnu::optimize("tree-vectorize")]]
#endif
static void
apply_gain(int32_t *acc, int count, int32_t q16) {
    for (int k = 0; k < count; k++) acc[k] = (int32_t)(((int64_t)acc[k] * q16) >> 16);
}

// The meter looks at each block's extremes alone; only a block whose
// extremes pass full scale is counted value by value, and of it only the
// stretches whose own extremes do.
static void on_mix(int32_t *acc, int count) {
    if (run.gain_q16 != 65536) apply_gain(acc, count, run.gain_q16);
    uint64_t keep = run.limit < run.stop_frame ? run.limit : run.stop_frame;
    int n = run.mixed >= keep ? 0 : keep - run.mixed < (uint64_t)count ? (int)(keep - run.mixed) : count;
    run.mixed += (uint64_t)count;
    if (n == 0) return;
    int32_t lo, hi;
    block_extremes(acc, n, &lo, &hi);
    run.lowest = std::min(run.lowest, lo);
    run.highest = std::max(run.highest, hi);
    int64_t peak = -(int64_t)lo > (int64_t)hi ? -(int64_t)lo : (int64_t)hi;
    if (peak > run.peak) run.peak = peak;
    if (lo >= run.clip_lo && hi <= run.clip_hi) return;
    // Past full scale: counted, and kept where the render is captured.
    constexpr int stretch = 64;
    for (int at = 0; at < n; at += stretch) {
        const int m = n - at < stretch ? n - at : stretch;
        block_extremes(acc + at, m, &lo, &hi);
        if (lo >= run.clip_lo && hi <= run.clip_hi) continue;
        for (int k = at; k < at + m; k++)
            if (acc[k] < run.clip_lo || acc[k] > run.clip_hi) {
                run.clipped++;
                if (capture.on) capture.over.emplace_back(run.mixed - (uint64_t)count + (uint64_t)k, acc[k]);
            }
    }
}

// Frames of one ProTracker tick, 2.5 / tempo seconds, with the remainder
// carried in *carry (in 1 / (2 x tempo) frames) so that no drift builds up.
static int protracker_tick_frames(int rate, int tempo, uint64_t *carry) {
    uint64_t unit = 2 * (uint64_t)tempo;
    *carry += (uint64_t)rate * 5;
    uint64_t n = *carry / unit;
    *carry -= n * unit;
    return (int)n;
}

static void report(FILE *to, uint64_t kept) {
    double full = run.clip_hi + 1.0;
    if (run.peak == 0) {
        std::fprintf(to, "modrender: silence, no sample clipped\n");
        return;
    }
    double peak_db = 20.0 * std::log10((double)run.peak / full);
    std::fprintf(to, "modrender: peak %+.1f dBFS, %llu of %llu samples clipped", peak_db,
                 (unsigned long long)run.clipped, (unsigned long long)kept);
    if (run.clipped) {
        // The gain that brings the peak just under full scale.
        double room = std::floor((run.gain_db - peak_db - 0.05) * 10.0) / 10.0;
        std::fprintf(to, " (%.2f %%); --gain %.1f makes room", 100.0 * (double)run.clipped / (double)kept, room);
    }
    std::fputc('\n', to);
}

// The gain that leaves 1 dB of room under full scale, from a render made at
// run.gain_db; that gain itself when the render did not clip.
static double room_gain() {
    if (!run.clipped) return run.gain_db;
    double peak_db = 20.0 * std::log10((double)run.peak / (run.clip_hi + 1.0));
    double g = std::floor((run.gain_db - peak_db - 1.0) * 10.0) / 10.0;
    return g < -60.0 ? -60.0 : g;
}

// Whether the WAV is written under a temporary name, so that a render can
// still be taken back at its end: anything but "-", a device or a pipe.
static bool out_replaceable(const std::string &path) {
    struct stat st;
    if (path == "-") return false;
    return stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

struct pass {
    std::string in, out, log_path;
    int rate;
    double seconds;
    bool protracker;
    double gain_db;
    bool write;                   // false: only measure the mix
    bool keep_if_clipped = true;  // false: a render that clipped is abandoned
    bool capture = false;         // keep the render in memory, make room at its end
    bool written = false;         // the outputs were kept
    uint64_t kept = 0;            // frames rendered
};

#ifdef MODRENDER_SSE41_CLONES
[[gnu::target_clones("avx2", "sse4.1", "default"), gnu::optimize("tree-vectorize")]]
#endif
// Samples times q16 / 65536, rounded down, q16 below 65536: the high half of
// a 16-bit product, which vectors take many at a time. Above 32767 q16 does
// not fit 16 bits, but q16 - 65536 does, and the sample plus that product's
// high half is the same value.
static void
scale_samples(int16_t *smp, size_t n, int32_t q16) {
    const bool above = q16 >= 32768;
    const int16_t q = (int16_t)(above ? q16 - 65536 : q16);
    if (above)
        for (size_t i = 0; i < n; i++) smp[i] = (int16_t)(smp[i] + ((smp[i] * q) >> 16));
    else
        for (size_t i = 0; i < n; i++) smp[i] = (int16_t)((smp[i] * q) >> 16);
}

// Writes the kept render, scaled to leave 1 dB of room where it clipped
// (below 0 dB, so only the samples kept past full scale can clip again);
// the meter then reads what was written.
static void write_captured(wav_writer *wav, pass *p) {
    std::vector<int16_t> &smp = capture.samples;
    if (run.clipped) {
        p->gain_db = room_gain();
        const int32_t q16 = gain_q16(p->gain_db);
        scale_samples(smp.data(), smp.size(), q16);
        run.clipped = 0;
        for (const auto &[frame, value] : capture.over) {
            int64_t v = ((int64_t)value * q16) >> 16;
            if (v < run.clip_lo || v > run.clip_hi) run.clipped++;
            smp[frame] = (int16_t)(v < run.clip_lo ? run.clip_lo : v > run.clip_hi ? run.clip_hi : v);
        }
        // Scaling keeps the order of the values: the extremes follow.
        int64_t lo = ((int64_t)run.lowest * q16) >> 16, hi = ((int64_t)run.highest * q16) >> 16;
        run.peak = std::max(-lo, hi);
        run.gain_db = p->gain_db;
    }
    wav_write(wav, smp.data(), smp.size() * sizeof smp[0]);
    std::vector<int16_t>().swap(smp);
    std::vector<std::pair<uint64_t, int32_t>>().swap(capture.over);
}

// One render of the module from a fresh copy of its image (the loader
// converts it in place) and fresh player, driver and mixer state, so that
// every pass plays the same; false with a message in err on failure.
static bool render_pass(const module_file &mod, pass &p, std::string *err) {
    std::vector<uint8_t> image = mod.bytes;
    render_reset();
    int width = render_setup(p.rate);
    pt_protracker = p.protracker;
    mix_endsilent = p.protracker;
    if (!mzx_get(image.data())) {
        *err = p.in + ": " + pt_errorstr;
        return false;
    }
    const int rate = p.rate;
    const double seconds = p.seconds;
    run.ticks = 0;
    run.limit = seconds > 0.0 ? (uint64_t)(seconds * rate) : (uint64_t)rate * 60 * 30;
    run.stop_frame = UINT64_MAX;
    run.stop_at_end = seconds == 0.0;
    run.rate = rate;
    run.protracker = p.protracker;
    run.tick_frame = 0;
    run.tick_frames = rate / 41;
    run.logging = false;
    run.mixed = 0;
    run.gain_db = p.gain_db;
    run.gain_q16 = gain_q16(p.gain_db);
    run.clip_lo = width == 2 ? -32768 : -65536;
    run.clip_hi = width == 2 ? 32767 : 65535;
    run.peak = 0;
    run.lowest = run.highest = 0;
    run.clipped = 0;
    rows_played.clear();
    if (p.write && !p.log_path.empty()) {
        if (!out_open(&run.log, p.log_path, p.in.c_str(), err)) return false;
        run.logging = true;
        std::string head = "# tick order row vbcount";
        for (int ch = 0; ch < pt_channels; ch++) {
            std::string c = std::to_string(ch);
            head += " sample" + c + " period" + c + " volume" + c;
        }
        head += '\n';
        out_write(&run.log, head.data(), head.size());
        slotlog_install();
    }
    capture.on = p.capture;
    capture.samples.clear();
    capture.over.clear();
    wav_writer wav;
    if (p.write && !p.capture && !wav_open(&wav, p.out, p.in.c_str(), rate, width * 8, err)) {
        if (run.logging) out_abandon(&run.log);
        return false;
    }

    mzx_tickhook = on_tick;
    mix_monohook = on_mix;
    bool progress = p.write && isatty(2);
    // The show's pacing goes through its audio callback, buffer by buffer;
    // ProTracker's through the same tick and mixer, one tick at a time.
    uint8_t buffer[8192];
    uint64_t frames = 0, written = 0, next_report = 0, carry = 0;
    while (written < run.limit && written < run.stop_frame) {
        if (p.protracker) {
            run.tick_frame = frames;
            run.tick_frames = protracker_tick_frames(rate, pt_bpmtempo, &carry);
            mzx_tick();
            sd_mix_mono(buffer, run.tick_frames, width == 2);
            frames += (uint64_t)run.tick_frames;
        } else {
            render_buffer(buffer);
            frames = render_frames_done;
        }
        uint64_t end = frames;
        if (end > run.limit) end = run.limit;
        if (end > run.stop_frame) end = run.stop_frame;
        // The buffer starts at the frame written next.
        if (p.capture && end > written)
            capture.samples.insert(capture.samples.end(), (const int16_t *)buffer,
                                   (const int16_t *)buffer + (end - written));
        else if (p.write && end > written)
            wav_write(&wav, buffer, (size_t)(end - written) * (size_t)width);
        written = end;
        if (progress && written >= next_report) {
            std::fprintf(stderr, "\rmodrender: %s  %6.1f s  order %3d row %2d", p.in.c_str(), (double)written / rate,
                         pt_songpos, pt_rowcount);
            next_report = written + (uint64_t)rate / 4;
        }
    }
    if (progress) std::fputc('\n', stderr);
    mzx_tickhook = nullptr;
    mix_monohook = nullptr;
    p.kept = written;
    p.written = false;
    if (!p.write) return true;
    if (p.capture) {
        if (!wav_open(&wav, p.out, p.in.c_str(), rate, width * 8, err)) {
            if (run.logging) out_abandon(&run.log);
            return false;
        }
        write_captured(&wav, &p);
    }
    if (run.clipped && !p.keep_if_clipped) {
        // Made again with room; what was there before stays meanwhile.
        if (run.logging) out_abandon(&run.log);
        wav_abandon(&wav);
        err->clear();
        return true;
    }

    // A failed output takes the other with it: a run leaves both or neither.
    if (run.logging) {
        if (wav.out.error) {
            out_abandon(&run.log);
        } else if (!out_close(&run.log, err)) {
            wav_abandon(&wav);
            return false;
        }
    }
    if (!wav_close(&wav, err)) return false;
    p.written = true;
    return true;
}

// What the command line asks for.
struct request {
    std::string in, out, log_path;
    int rate = 44100;
    double seconds = 0.0, gain_db = 0.0;
    bool protracker = false, gain_given = false;
};

// Reads the command line into r: -1 to go on, else the exit status (0 after
// --help, 2 after a message for a bad argument).
static int read_arguments(int argc, char **argv, request *r) {
    int positional = 0;
    for (int i = 1; i < argc; i++) {
        if (option_info("modrender", argv[i], usage)) return 0;
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "--rate" && has_value) {
            std::string v = argv[++i];
            if (v != "44100" && v != "22050") {
                std::fprintf(stderr, "modrender: --rate must be 44100 or 22050, not %s\n", v.c_str());
                return 2;
            }
            r->rate = std::atoi(v.c_str());
        } else if (a == "--seconds" && has_value) {
            if (!option_number("modrender", "--seconds", argv[++i], 0.0, 86400.0, true,
                               "a number above 0 and at most 86400", &r->seconds))
                return 2;
        } else if (a == "--gain" && has_value) {
            r->gain_given = true;
            if (!option_number("modrender", "--gain", argv[++i], -60.0, 24.0, false, "decibels from -60 to 24",
                               &r->gain_db))
                return 2;
        } else if (a == "--protracker") {
            r->protracker = true;
        } else if (a == "--ticks-log" && has_value) {
            r->log_path = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "modrender: unknown option or missing value: %s\n%s", a.c_str(), usage);
            return 2;
        } else if (positional == 0) {
            r->in = a, positional++;
        } else if (positional == 1) {
            r->out = a, positional++;
        } else {
            std::fprintf(stderr, "modrender: too many arguments\n%s", usage);
            return 2;
        }
    }
    if (positional != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Each output is renamed into place at the end: one would replace the other.
    if (!r->log_path.empty() && out_same(r->log_path, r->out)) {
        std::fprintf(stderr, "modrender: --ticks-log and the WAV both name %s\n", r->log_path.c_str());
        return 2;
    }
    return -1;
}

// Reads the module, then checks both outputs before either is opened or
// anything rendered; false after a message.
static bool read_module(const request &r, module_file *mod) {
    std::string err;
    if (!module_file_read(r.in, mod, &err) || (!r.log_path.empty() && !out_check(r.log_path, r.in.c_str(), &err)) ||
        !out_check(r.out, r.in.c_str(), &err)) {
        std::fprintf(stderr, "modrender: %s\n", err.c_str());
        return false;
    }
    return true;
}

// render_pass, with its message printed on failure (a pass abandoned for
// clipping fails with none).
static bool render_pass_said(const module_file &mod, pass &p) {
    std::string err;
    if (render_pass(mod, p, &err)) return true;
    if (!err.empty()) std::fprintf(stderr, "modrender: %s\n", err.c_str());
    return false;
}

// Renders and writes the outputs. Without --gain a render that would clip
// is made with the gain that leaves 1 dB of room instead. A 16-bit render
// is kept in memory and scaled at its end; an 8-bit one, whose samples have
// lost the low bits that scaling needs, is rendered again: to an output that
// can be taken back (a file, written under a temporary name) it is written
// at once and abandoned if the mix clipped, and a stream is measured by a
// silent pass first. False after a message.
static bool render_with_room(const module_file &mod, const request &r, pass *p) {
    bool can_retry = true;
    p->capture = !r.gain_given && r.rate == 44100;
    if (!r.gain_given && !p->capture && !out_replaceable(r.out)) {
        p->write = false;
        if (!render_pass_said(mod, *p)) return false;
        p->gain_db = room_gain();
        p->write = true;
        can_retry = false;
    }
    p->keep_if_clipped = r.gain_given || p->capture || !can_retry;
    if (!render_pass_said(mod, *p)) return false;
    if (!p->written) {
        p->gain_db = room_gain();
        p->keep_if_clipped = true;
        if (!render_pass_said(mod, *p)) return false;
    }
    return true;
}

static int modrender_run(int argc, char **argv) {
    request r;
    int status = read_arguments(argc, argv, &r);
    if (status >= 0) return status;
    module_file mod;
    if (!read_module(r, &mod)) return 1;
    pass p = {r.in, r.out, r.log_path, r.rate, r.seconds, r.protracker, r.gain_db, true};
    if (!render_with_room(mod, r, &p)) return 1;
    if (p.gain_db != r.gain_db)
        std::fprintf(stderr, "modrender: the mix would clip; rendered at gain %+.1f dB (1 dB of room)\n", p.gain_db);
    report(stderr, p.kept);
    return 0;
}

int modrender_main(int argc, char **argv) {
    int status = out_run("modrender", modrender_run, argc, argv);
    // Callers in the same process (the tests) get the show's player back.
    mzx_tickhook = nullptr;
    mix_monohook = nullptr;
    pt_protracker = 0;
    mix_endsilent = 0;
    return status;
}
