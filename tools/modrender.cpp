#include "tools/modrender.h"
#include "music/driver.h"
#include "music/loader.h"
#include "music/player.h"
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
#include <cstring>
#include <string>
#include <unistd.h>
#include <unordered_set>

static const char usage[] =
    "usage: modrender IN.mod OUT.wav [--rate 44100|22050] [--seconds S] [--protracker]\n"
    "                 [--gain DB] [--ticks-log FILE]\n"
    "\n"
    "Renders a 4- to 32-channel MOD file to a mono WAV (16-bit at 44100 Hz, 8-bit\n"
    "at 22050 Hz) through the show's player, mixer and audio callback, 41 player\n"
    "ticks per second in 2048-frame buffers.\n"
    "--protracker plays the module as ProTracker does: a tick lasts 2.5 / tempo\n"
    "seconds (tempo 125 until an F command of 32 or more sets another), and\n"
    "ProTracker's rules for pattern delays, breaks and jumps apply.\n"
    "Without --seconds the render ends where the song comes back to a row it has\n"
    "played, with the same pattern loops pending (its end, or where it loops), or\n"
    "stops moving (speed 0), and after 30 minutes at most.\n"
    "--gain DB scales the mix before its conversion to samples (negative to make\n"
    "room, -60 to 24). The peak and the number of clipped samples are reported\n"
    "at the end.\n"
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
    uint64_t clipped;
} run;

// The sequencing state after tick 0 of a row: the row played and whatever
// decides the rows that follow (a jump, a break, the pattern-loop counters).
// Meeting one again means the song goes on as it went from there before.
static std::unordered_set<std::string> rows_played;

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

static void on_mix(int32_t *acc, int count) {
    if (run.gain_q16 != 65536)
        for (int k = 0; k < count; k++) acc[k] = (int32_t)(((int64_t)acc[k] * run.gain_q16) >> 16);
    uint64_t keep = run.limit < run.stop_frame ? run.limit : run.stop_frame;
    int n = run.mixed >= keep ? 0 : keep - run.mixed < (uint64_t)count ? (int)(keep - run.mixed) : count;
    run.mixed += (uint64_t)count;
    for (int k = 0; k < n; k++) {
        int64_t v = acc[k];
        if (v < run.clip_lo || v > run.clip_hi) run.clipped++;
        if (v < 0) v = -v;
        if (v > run.peak) run.peak = v;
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

static int modrender_run(int argc, char **argv) {
    std::string in, out, log_path;
    int rate = 44100;
    double seconds = 0.0, gain_db = 0.0;
    bool protracker = false;
    int positional = 0;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "-h" || a == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--rate" && has_value) {
            std::string v = argv[++i];
            if (v != "44100" && v != "22050") {
                std::fprintf(stderr, "modrender: --rate must be 44100 or 22050, not %s\n", v.c_str());
                return 2;
            }
            rate = std::atoi(v.c_str());
        } else if (a == "--seconds" && has_value) {
            if (!option_number("modrender", "--seconds", argv[++i], 0.0, 86400.0, true,
                               "a number above 0 and at most 86400", &seconds))
                return 2;
        } else if (a == "--gain" && has_value) {
            if (!option_number("modrender", "--gain", argv[++i], -60.0, 24.0, false, "decibels from -60 to 24",
                               &gain_db))
                return 2;
        } else if (a == "--protracker") {
            protracker = true;
        } else if (a == "--ticks-log" && has_value) {
            log_path = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "modrender: unknown option or missing value: %s\n%s", a.c_str(), usage);
            return 2;
        } else if (positional == 0) {
            in = a, positional++;
        } else if (positional == 1) {
            out = a, positional++;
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
    if (!log_path.empty() && out_same(log_path, out)) {
        std::fprintf(stderr, "modrender: --ticks-log and the WAV both name %s\n", log_path.c_str());
        return 2;
    }

    module_file mod;
    std::string err;
    if (!module_file_read(in, &mod, &err)) {
        std::fprintf(stderr, "modrender: %s\n", err.c_str());
        return 1;
    }
    int width = render_setup(rate);
    pt_protracker = protracker;
    if (!mzx_get(mod.bytes.data())) {
        std::fprintf(stderr, "modrender: %s: %s\n", in.c_str(), pt_errorstr);
        return 1;
    }

    run.ticks = 0;
    run.limit = seconds > 0.0 ? (uint64_t)(seconds * rate) : (uint64_t)rate * 60 * 30;
    run.stop_frame = UINT64_MAX;
    run.stop_at_end = seconds == 0.0;
    run.rate = rate;
    run.protracker = protracker;
    run.tick_frame = 0;
    run.tick_frames = rate / 41;
    run.logging = false;
    run.mixed = 0;
    run.gain_db = gain_db;
    run.gain_q16 = (int32_t)std::lround(65536.0 * std::pow(10.0, gain_db / 20.0));
    run.clip_lo = width == 2 ? -32768 : -65536;
    run.clip_hi = width == 2 ? 32767 : 65535;
    run.peak = 0;
    run.clipped = 0;
    rows_played.clear();
    // Both outputs are checked before either is opened or anything rendered.
    if ((!log_path.empty() && !out_check(log_path, in.c_str(), &err)) || !out_check(out, in.c_str(), &err)) {
        std::fprintf(stderr, "modrender: %s\n", err.c_str());
        return 1;
    }
    if (!log_path.empty()) {
        if (!out_open(&run.log, log_path, in.c_str(), &err)) {
            std::fprintf(stderr, "modrender: %s\n", err.c_str());
            return 1;
        }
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
    wav_writer wav;
    if (!wav_open(&wav, out, in.c_str(), rate, width * 8, &err)) {
        std::fprintf(stderr, "modrender: %s\n", err.c_str());
        if (run.logging) out_abandon(&run.log);
        return 1;
    }

    mzx_tickhook = on_tick;
    mix_monohook = on_mix;
    bool progress = isatty(2);
    // The show's pacing goes through its audio callback, buffer by buffer;
    // ProTracker's through the same tick and mixer, one tick at a time.
    uint8_t buffer[8192];
    uint64_t frames = 0, written = 0, next_report = 0, carry = 0;
    while (written < run.limit && written < run.stop_frame) {
        if (protracker) {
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
        if (end > written) wav_write(&wav, buffer, (size_t)(end - written) * (size_t)width);
        written = end;
        if (progress && written >= next_report) {
            std::fprintf(stderr, "\rmodrender: %s  %6.1f s  order %3d row %2d", in.c_str(), (double)written / rate,
                         pt_songpos, pt_rowcount);
            next_report = written + (uint64_t)rate / 4;
        }
    }
    if (progress) std::fputc('\n', stderr);

    // A failed output takes the other with it: a run leaves both or neither.
    bool ok = true;
    if (run.logging) {
        if (wav.out.error) {
            out_abandon(&run.log);
        } else if (!out_close(&run.log, &err)) {
            std::fprintf(stderr, "modrender: %s\n", err.c_str());
            ok = false;
        }
    }
    if (!ok) {
        wav_abandon(&wav);
    } else if (!wav_close(&wav, &err)) {
        std::fprintf(stderr, "modrender: %s\n", err.c_str());
        ok = false;
    }
    if (ok) report(stderr, written);
    return ok ? 0 : 1;
}

int modrender_main(int argc, char **argv) {
    int status = out_run("modrender", modrender_run, argc, argv);
    // Callers in the same process (the tests) get the show's player back.
    mzx_tickhook = nullptr;
    mix_monohook = nullptr;
    pt_protracker = 0;
    return status;
}
