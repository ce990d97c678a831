/*
 * Plays a module for a long time through the offline renderer and checks it from a hook that runs
 * at each tick. soak_run loads the module, prepares the shared soak record and installs soak_tick.
 * That stores each tick's place until soak_find_period has seen one position entered three times,
 * then compares later ticks with the stored period. The hook takes no arguments, so its state is
 * static and only one run can be active at a time. soak_main reads the command line and prints the
 * report.
 */
#include "tools/soak.h"
#include "assets/assets.h"
#include "music/driver.h"
#include "music/loader.h"
#include "music/player.h"
#include "tools/modfile.h"
#include "tools/options.h"
#include "tools/render.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

// One tick's place in the song.
struct soak_place {
    int16_t order, row, tick;
    bool operator==(const soak_place &) const = default;
};

static struct {
    soak_place *history;  // every tick until the period is known
    uint64_t capacity;
    uint64_t ticks;
    uint64_t frames_per_tick;
    uint64_t misplaced;
    uint64_t entries[3];  // ticks at which the loop's position was entered
    int entered_count;
    int loop_order;  // the first position entered twice; -1 until then
    uint64_t loop_start, period;
    uint64_t mismatches, first_mismatch;
    // Zero means never entered, which is why the tick is stored plus one: an entry at tick 0 is
    // kept as 1.
    uint64_t entered_at[256];  // tick + 1 of each position's first entry
    int last_order, last_row;
} soak;

static void soak_mismatch(uint64_t tick) {
    if (soak.mismatches++ == 0) soak.first_mismatch = tick;
}

// An order position is entered at a row start after row 63, reached or set
// by a jump or break (pattern loops and delays stay inside the pattern).
// The first position entered a second time is where the song loops; the
// ticks between its second and third entries are one period. The first
// pass can be longer (a speed set late in the song carries into the
// repeats), so it is only compared with the second when it is as long.
static void soak_find_period(const soak_place &p) {
    // Row 63's own first tick does not count, as the row before it was another. The test on row
    // and order keeps a repeated tick 0 of the same row 63 from counting as a new entry.
    bool entering = p.tick == 0 && soak.last_row == 63 && (p.row != 63 || p.order != soak.last_order) && p.order >= 0 &&
                    p.order < 256;
    soak.last_order = p.order;
    soak.last_row = p.row;
    if (!entering) return;
    if (soak.loop_order < 0) {
        if (!soak.entered_at[p.order]) {
            soak.entered_at[p.order] = soak.ticks + 1;
            return;
        }
        soak.loop_order = p.order;
        // The first entry is recovered from the table. This same call then goes on to record the
        // second entry below.
        soak.entries[0] = soak.entered_at[p.order] - 1;
        soak.entered_count = 1;
    }
    if (p.order != soak.loop_order) return;
    soak.entries[soak.entered_count++] = soak.ticks;
    if (soak.entered_count < 3) return;
    // Entries at ticks 0, 1000 and 1900 give a loop start of 1000 and a period of 900. The first
    // pass took 1000 ticks, so it is not compared. The third entry ends the search, because
    // soak_tick stops calling here once period is set, and entries is never overrun.
    soak.loop_start = soak.entries[1];
    soak.period = soak.entries[2] - soak.entries[1];
    // Order and tick already agree at this point, so only the row can differ.
    if (!(soak.history[soak.loop_start] == p)) soak_mismatch(soak.ticks);
    if (soak.entries[1] - soak.entries[0] == soak.period)
        for (uint64_t t = soak.entries[0]; t < soak.entries[1]; t++)
            if (!(soak.history[t] == soak.history[t + soak.period])) soak_mismatch(t + soak.period);
}

static void soak_tick() {
    // The expected frame is counted from the start of the run: at 1075 frames per tick, tick 3
    // must start at frame 3225. One slip therefore counts again at each later tick until it is
    // made up.
    if (render_tick_frame() != soak.ticks * soak.frames_per_tick) soak.misplaced++;
    soak_place p = {(int16_t)pt_songpos, (int16_t)pt_rowcount, (int16_t)pt_vbcount};
    if (soak.period == 0) {
        // A buffer can hold several ticks, and soak_run checks the capacity only between buffers,
        // so the array bound is guarded here.
        if (soak.ticks < soak.capacity) {
            soak.history[soak.ticks] = p;
            soak_find_period(p);
        }
    } else {
        // The history from loop_start on holds one period of the song.
        uint64_t at = soak.loop_start + (soak.ticks - soak.loop_start) % soak.period;
        if (!(soak.history[at] == p)) soak_mismatch(soak.ticks);
    }
    soak.ticks++;
}

// Returns the number after field, which must include the colon, or -1 when the file cannot be
// opened or no line starts with field.
long soak_rss_kb(const char *field) {
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            kb = std::strtol(line + std::strlen(field), nullptr, 10);
    std::fclose(f);
    return kb;
}

// Fills r even when the checks fail, so the caller can print the figures. A module that does not
// load leaves r all zero.
bool soak_run(uint8_t *image, double seconds, soak_report *r, std::string *err) {
    std::memset(r, 0, sizeof *r);
    render_setup(44100);
    if (!mzx_get(image)) {
        *err = std::string("the module does not load: ") + pt_errorstr;
        return false;
    }
    // Everything the run needs is allocated here, before the first buffer.
    std::memset(&soak, 0, sizeof soak);
    soak.frames_per_tick = 44100 / mzx_rate;
    // One hour of ticks, 147600 at 41 per second, is the longest search for a period.
    soak.capacity = (uint64_t)60 * 60 * mzx_rate;
    std::vector<soak_place> history(soak.capacity);
    soak.history = history.data();
    soak.last_order = -1;
    // Together with last_order of -1, this makes a first tick numbered 0 count as entering its
    // position.
    soak.last_row = 63;
    soak.loop_order = -1;
    static int16_t out[render_buffer_frames];
    // Rounded to the nearest buffer: 10 seconds give 215. Less than half a buffer gives none, and
    // the run then fails for lack of a period.
    uint64_t buffers = (uint64_t)(seconds * 44100.0 / render_buffer_frames + 0.5);

    mzx_tickhook = soak_tick;
    std::clock_t c0 = std::clock();
    for (uint64_t b = 0; b < buffers; b++) {
        render_buffer((uint8_t *)out);
        for (int k = 0; k < render_buffer_frames; k++)
            if (out[k] == 32767 || out[k] == -32768) r->clipped++;
        // Memory is measured once the first pass has touched everything.
        if (r->rss_start_kb == 0 && soak.period != 0) {
            r->rss_start_kb = soak_rss_kb("VmRSS:");
            r->anon_start_kb = soak_rss_kb("RssAnon:");
        }
        if (soak.period == 0 && soak.ticks >= soak.capacity) break;
    }
    r->cpu_seconds = (double)(std::clock() - c0) / CLOCKS_PER_SEC;
    // The hook uses the history vector, which is destroyed on return, so it must be removed before
    // then.
    mzx_tickhook = nullptr;
    r->rss_end_kb = soak_rss_kb("VmRSS:");
    r->anon_end_kb = soak_rss_kb("RssAnon:");

    r->ticks = soak.ticks;
    r->frames = render_frames_done;
    r->loop_start = soak.loop_start;
    r->period = soak.period;
    r->first_pass = soak.period ? soak.entries[1] - soak.entries[0] : 0;
    // Whole periods since the loop start, including the one that serves as the reference: 5000
    // ticks with a start of 1000 and a period of 900 make 4.
    r->passes = soak.period ? (soak.ticks - soak.loop_start) / soak.period : 0;
    r->mismatches = soak.mismatches;
    r->first_mismatch = soak.first_mismatch;
    r->misplaced = soak.misplaced;
    char what[200];
    // Only the first failing check is put into words, and the period comes first because the
    // comparisons depend on it.
    if (soak.period == 0) {
        std::snprintf(what, sizeof what, "the song did not come back to a position within %llu ticks",
                      (unsigned long long)soak.ticks);
    } else if (soak.mismatches) {
        std::snprintf(what, sizeof what, "%llu ticks left the period of %llu ticks, the first at tick %llu",
                      (unsigned long long)soak.mismatches, (unsigned long long)soak.period,
                      (unsigned long long)soak.first_mismatch);
    } else if (soak.misplaced) {
        std::snprintf(what, sizeof what, "%llu ticks did not start %llu frames after the one before",
                      (unsigned long long)soak.misplaced, (unsigned long long)soak.frames_per_tick);
    } else if (r->anon_start_kb <= 0 || r->anon_end_kb <= 0) {
        std::snprintf(what, sizeof what, "cannot read the resident memory from /proc/self/status");
    } else if (r->anon_end_kb - r->anon_start_kb > soak_growth_kb) {
        std::snprintf(what, sizeof what, "anonymous resident memory grew from %ld KiB to %ld KiB", r->anon_start_kb,
                      r->anon_end_kb);
    } else {
        return true;
    }
    *err = what;
    return false;
}

static const char soak_usage[] =
    "usage: soak [--hours H | --seconds S] [FILE.mod]\n"
    "       soak --help | --version\n"
    "\n"
    "Renders H hours (default 24) of the song, or of a module file, at 44100 Hz\n"
    "through the show's audio callback, and checks that its order/row/tick\n"
    "sequence repeats with the song's period every time, that every tick starts\n"
    "exactly 1075 frames after the one before, and that memory does not grow.\n";

// Returns 2 for a bad command line, 1 for an unreadable module or a failed run, and 0 otherwise.
int soak_main(int argc, char **argv) {
    double seconds = soak_full_seconds;
    const char *path = nullptr;
    for (int i = 1; i < argc; i++) {
        if (option_info("soak", argv[i], soak_usage)) return 0;
        std::string a = argv[i];
        // An option given last, without its value, falls through to the unknown argument message,
        // as does a second file name.
        if ((a == "--hours" || a == "--seconds") && i + 1 < argc) {
            double v;
            if (!option_number("soak", a.c_str(), argv[++i], 0.0, 1000.0 * 3600.0, true, "a positive number", &v))
                return 2;
            seconds = a == "--hours" ? v * 3600.0 : v;
        } else if (a[0] != '-' && !path) {
            path = argv[i];
        } else {
            std::fprintf(stderr, "soak: unknown argument %s\n%s", a.c_str(), soak_usage);
            return 2;
        }
    }
    std::vector<uint8_t> image;
    if (path) {
        module_file m;
        std::string err;
        if (!module_file_read(path, &m, &err)) {
            std::fprintf(stderr, "soak: %s\n", err.c_str());
            return 1;
        }
        image = std::move(m.bytes);
    } else {
        image = pt_guardedcopy(formula3, formula3_size);
    }
    soak_report r;
    std::string err;
    bool ok = soak_run(image.data(), seconds, &r, &err);
    double audio = (double)r.frames / 44100.0;
    std::printf("soak: %s, %.1f h of audio (%llu frames, %llu ticks) in %.1f s of CPU (%.0fx real time)\n",
                path ? path : "the embedded song", audio / 3600.0, (unsigned long long)r.frames,
                (unsigned long long)r.ticks, r.cpu_seconds, r.cpu_seconds > 0 ? audio / r.cpu_seconds : 0.0);
    std::printf(
        "soak: period %llu ticks from tick %llu (first pass %llu ticks), %llu passes, %llu ticks off "
        "the period, %llu ticks misplaced, %llu clipped samples\n",
        (unsigned long long)r.period, (unsigned long long)r.loop_start, (unsigned long long)r.first_pass,
        (unsigned long long)r.passes, (unsigned long long)r.mismatches, (unsigned long long)r.misplaced,
        (unsigned long long)r.clipped);
    std::printf(
        "soak: resident memory %ld KiB (%ld KiB anonymous) after the song's second pass, %ld KiB "
        "(%ld KiB anonymous) at the end\n",
        r.rss_start_kb, r.anon_start_kb, r.rss_end_kb, r.anon_end_kb);
    // The verdict comes after the figures, so a failed run still shows its counts.
    if (!ok) {
        std::fprintf(stderr, "soak: FAILED: %s\n", err.c_str());
        return 1;
    }
    std::printf("soak: passed\n");
    return 0;
}
