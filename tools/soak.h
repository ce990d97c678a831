// The soak: hours of a looping song rendered through the live audio
// callback (render_buffer, so mix_newhand, pt_play and sd_mix_mono exactly as
// in the show), checking that the position sequence repeats with the song's
// period every time, that every tick starts exactly T frames after the one
// before it, and that memory does not grow.
#pragma once
#include <cstdint>
#include <string>

struct soak_report {
    uint64_t ticks;           // ticks run
    uint64_t frames;          // output frames rendered
    uint64_t loop_start;      // tick at which the second pass of the looping part starts
    uint64_t period;          // ticks of each pass from the second on; 0: never came back twice
    uint64_t first_pass;      // ticks of the first pass (compared too when equal to period)
    uint64_t passes;          // passes from loop_start on (the last may be partial), all checked
    uint64_t mismatches;      // ticks whose (order, row, tick) differs from the pass before
    uint64_t first_mismatch;  // the first of those
    uint64_t misplaced;       // ticks not at frame tick x T
    uint64_t clipped;         // output samples at full scale (a sign of a runaway)
    long rss_start_kb;        // resident memory once the period is known
    long rss_end_kb;          // and at the end
    long anon_start_kb;       // the same for anonymous memory (heap, stack,
    long anon_end_kb;         // globals): what a leak would make grow
    double cpu_seconds;
};

constexpr double soak_full_seconds = 24.0 * 3600.0;
constexpr long soak_growth_kb = 64;

// Loads the image (a checked module or the embedded song's copy, with guard
// bytes) at 44100 Hz and renders `seconds` of audio. The first three
// times the song comes to its loop position (within an hour) give the period. Returns true when the
// sequence repeated exactly, no tick was misplaced and anonymous resident
// memory grew by at most soak_growth_kb (code pages first run late in the
// song may still page in); err says what failed otherwise.
bool soak_run(uint8_t *image, double seconds, soak_report *r, std::string *err);

// A memory figure of this process in KiB from /proc/self/status, such as
// "VmRSS:" or "RssAnon:"; -1 when it cannot be read.
long soak_rss_kb(const char *field);

int soak_main(int argc, char **argv);
