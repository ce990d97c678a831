// The song generator's shared pieces: the module being assembled (sample
// slots and bytes, pattern cells, order list), the synthesis helpers and the
// instrument numbers the score uses. Synthesis uses integers and plain double
// arithmetic (+ - * / only, no maths library; the build turns off FMA
// contraction), so every machine writes the same bytes.
#pragma once
#include "music/periods.h"
#include <cstdint>

constexpr int32_t song_image_size = 731764;
constexpr int32_t song_pattern_count = 18;
constexpr int32_t song_length = 19;
constexpr int32_t song_header_size = 1084;
constexpr int32_t song_pattern_bytes = 64 * 4 * 4;
constexpr int32_t song_sample_area = song_image_size - song_header_size - song_pattern_count * song_pattern_bytes;
constexpr int32_t song_max_sample = 131070;  // 65535 words

// Instrument numbers (sample slots). 15 and 29 to 31 stay empty.
enum {
    S_KICK = 1,
    S_SNARE,
    S_HAT,
    S_OPENHAT,
    S_CLAP,
    S_CRASH,
    S_BASS,
    S_REESE,
    S_PADMIN,
    S_PADMAJ,
    S_STABMIN,
    S_STABMAJ,
    S_LEAD,
    S_PLUCK,
    S_CHIP = 16,
    S_BELL,
    S_SUB,
    S_RISER,
    S_IMPACT,
    S_REVCYM,
    S_CHOIR,
    S_TOM,
    S_RIDE,
    S_ZAP,
    S_KEYS,
    S_WHOOSH,
    S_ATMOS
};

struct song_slot {
    char name[23];        // NUL-padded, 22 bytes go into the header
    int32_t offset;       // first byte inside song_sample_data
    int32_t length;       // bytes, even
    int32_t loop_start;   // bytes, even
    int32_t loop_length;  // bytes, even; 0 for a one-shot sample
    int32_t volume;       // default volume 0..64
    int32_t transpose;    // note index = MIDI pitch + transpose (pitched)
    int32_t native;       // note index that plays the sample as made (drums)
};

extern song_slot song_slots[32];
extern int8_t song_sample_data[song_sample_area];

// One stored cell before encoding: note index 0..83, 84 = no note.
struct song_cell {
    uint8_t sample, note, effect, param;
};
extern song_cell song_cells[song_pattern_count][64][4];
extern uint8_t song_order[128];

// Synthesis helpers (song_dsp.cpp).
double syn_sin(double turns);  // sin(2 pi turns)
double syn_exp(double x);      // e to the x
double syn_pow2(double x);     // 2 to the x
void syn_seed(uint32_t seed);
uint32_t syn_rand();            // xorshift32
double syn_noise();             // uniform in [-1, 1)
double syn_softclip(double x);  // smooth limit to about +-1
double syn_rate(int note);      // output rate of the sample at that note

// A two-pole filter (the usual audio biquad forms).
struct syn_biquad {
    double b0, b1, b2, a1, a2, x1, x2, y1, y2;
};
void syn_lowpass(syn_biquad *f, double hz, double q, double rate);
void syn_highpass(syn_biquad *f, double hz, double q, double rate);
void syn_bandpass(syn_biquad *f, double hz, double q, double rate);
double syn_run(syn_biquad *f, double x);

// The work buffer instruments are drawn into before they are stored.
constexpr int32_t syn_max = song_max_sample + 2;
extern double syn_buf[syn_max];
void syn_clear(int32_t n);
void syn_fade_out(int32_t n, int32_t fade);
// Stores syn_buf[0..n) into the next free bytes as sample `slot`, scaled so
// its peak reaches `peak` (at most 127). Returns 0 when the space runs out.
int syn_store(int slot, const char *name, int32_t n, int32_t loop_start, int32_t loop_length, int32_t volume,
              int32_t transpose, int32_t native, double peak);
extern int32_t syn_used;  // bytes of song_sample_data taken so far

int song_make_samples();  // 1 when every sample fits exactly
int song_compose();       // 1 when every note lies inside the period table
