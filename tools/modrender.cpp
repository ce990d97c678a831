#include "tools/modrender.h"
#include "music/driver.h"
#include "music/loader.h"
#include "music/player.h"
#include "tools/modfile.h"
#include "tools/outfile.h"
#include "tools/render.h"
#include "tools/slotlog.h"
#include "tools/wav.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static const char usage[] =
    "usage: modrender IN.mod OUT.wav [--rate 44100|22050] [--seconds S] [--ticks-log FILE]\n"
    "\n"
    "Renders a 4- to 32-channel MOD file to a mono WAV (16-bit at 44100 Hz, 8-bit\n"
    "at 22050 Hz) through the show's player, mixer and audio callback, 41 player\n"
    "ticks per second in 2048-frame buffers. Without --seconds it stops when the\n"
    "song first jumps back to an order position it has played (its restart) or\n"
    "stops moving (speed 0), and after 30 minutes at most.\n"
    "--ticks-log FILE writes one line per tick: tick order row vbcount, then per\n"
    "channel the sample, period and volume last sent to it.\n"
    "OUT.wav may be - (standard output), a pipe or a device; a regular file is\n"
    "replaced only once the whole render has been written.\n";

static struct {
    uint64_t ticks;
    uint64_t stop_frame;   // frames to keep; UINT64_MAX while playing on
    bool seen[256];
    int last_order, last_row;
    out_file log;
    bool logging;
    bool stop_on_loop;
    int rate;
} run;

static void on_tick() {
    if (run.logging) {
        char line[2048];
        int n = std::snprintf(line, sizeof line, "%llu %d %d %d", (unsigned long long)run.ticks, pt_songpos,
                              pt_rowcount, pt_vbcount);
        for (int ch = 0; ch < pt_channels && ch < 32; ch++)
            n += std::snprintf(line + n, sizeof line - (size_t)n, " %d %d %d", slotlog_sample[ch],
                               slotlog_period[ch], slotlog_volume[ch]);
        line[n++] = '\n';
        out_write(&run.log, line, (size_t)n);
    }
    run.ticks++;
    if (!run.stop_on_loop || run.stop_frame != UINT64_MAX) return;
    // A new order position begins at a row start that follows row 63
    // (reached, or set by a jump or break); E6 loops and pattern delays
    // stay inside their pattern. Coming to a position played before is
    // the song looping.
    if (pt_vbcount == 0 && run.last_row == 63 && (pt_rowcount != 63 || pt_songpos != run.last_order)) {
        int order = pt_songpos;
        if (order >= 0 && order < 256) {
            if (run.seen[order]) run.stop_frame = render_tick_frame();
            run.seen[order] = true;
        }
    }
    run.last_order = pt_songpos;
    run.last_row = pt_rowcount;
    // Speed 0: the position never moves again; keep this tick's audio.
    if (pt_vbtempo == 0 && run.stop_frame == UINT64_MAX)
        run.stop_frame = render_tick_frame() + (uint64_t)(run.rate / 41);
}

static bool parse_seconds(const char *s, double *out) {
    char *end;
    errno = 0;
    double v = std::strtod(s, &end);
    if (errno || end == s || *end || !(v > 0.0) || v > 86400.0) return false;
    *out = v;
    return true;
}

int modrender_main(int argc, char **argv) {
    std::string in, out, log_path;
    int rate = 44100;
    double seconds = 0.0;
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
            if (!parse_seconds(argv[++i], &seconds)) {
                std::fprintf(stderr, "modrender: --seconds needs a number above 0 and at most 86400, not %s\n", argv[i]);
                return 2;
            }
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

    module_file mod;
    std::string err;
    if (!module_file_read(in, &mod, &err)) {
        std::fprintf(stderr, "modrender: %s\n", err.c_str());
        return 1;
    }
    int width = render_setup(rate);
    if (!mzx_get(mod.bytes.data())) {
        std::fprintf(stderr, "modrender: %s: %s\n", in.c_str(), pt_errorstr);
        return 1;
    }

    run.ticks = 0;
    std::memset(run.seen, 0, sizeof run.seen);
    run.logging = false;
    run.last_order = -1;
    run.last_row = 63;
    run.stop_frame = UINT64_MAX;
    run.stop_on_loop = seconds == 0.0;
    run.rate = rate;
    uint64_t limit = seconds > 0.0 ? (uint64_t)(seconds * rate) : (uint64_t)rate * 60 * 30;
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
    bool progress = isatty(2);
    uint8_t buffer[render_buffer_frames * 2];
    uint64_t written = 0, next_report = 0;
    while (written < limit && written < run.stop_frame) {
        render_buffer(buffer);
        uint64_t end = render_frames_done;
        if (end > limit) end = limit;
        if (end > run.stop_frame) end = run.stop_frame;
        wav_write(&wav, buffer, (size_t)(end - written) * (size_t)width);
        written = end;
        if (progress && written >= next_report) {
            std::fprintf(stderr, "\rmodrender: %s  %6.1f s  order %3d row %2d", in.c_str(),
                         (double)written / rate, pt_songpos, pt_rowcount);
            next_report = written + (uint64_t)rate / 4;
        }
    }
    mzx_tickhook = nullptr;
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
    return ok ? 0 : 1;
}
