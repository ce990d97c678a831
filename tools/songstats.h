// The song measured as a listener would hear its form: headroom (clipped
// samples, sample and true peak), the texture of every 16-row block
// (K-weighted loudness, brightness, onset density, pitch content), how much that
// texture changes at order boundaries against inside orders, and how
// clearly the onsets repeat at the beat. Offline analysis in floating point;
// one tick of the player is one analysis hop.
#pragma once
#include <cstdint>
#include <vector>

// Where the player was at one tick (from a tick log or a live render).
struct songstats_tick {
    int32_t order, row;
};

// One 16-row block: rows 16k to 16k + 15 of one order position.
struct songstats_block {
    int32_t order, first_row;
    uint64_t first_frame, frames;
    double loudness;    // K-weighted mean square as loudness meters give it (LUFS, ungated)
    double peak;        // sample peak, dB below full scale
    double brightness;  // spectral centroid, octaves above 55 Hz
    double onsets;      // onsets per second
    double chroma[12];  // share of tonal energy per pitch class, from A
};

struct songstats_report {
    uint64_t frames;
    uint64_t clipped;     // samples at -32768 or 32767
    double peak_db;       // sample peak, dBFS
    double true_peak_db;  // peak of the 4x oversampled signal, dBFS
    double rms_db;        // over the whole pass
    std::vector<songstats_block> blocks;
    // Distances between neighbouring blocks, each feature divided by its
    // spread over the song (standard deviation; for the chroma the root mean
    // square distance from the mean chroma), combined as a root mean square.
    std::vector<double> boundary_changes;  // last block of an order to the next order's first
    std::vector<double> inside_changes;    // neighbouring blocks of one order
    double texture_ratio;                  // median boundary change / median inside change
    double beat_autocorrelation;           // of the onset envelope, best of beat +-1 tick
};

// Frames per tick at 44100 Hz and 41 ticks per second, and ticks per beat
// at speed 6 with four rows to a beat.
constexpr int32_t songstats_hop = 1075;
constexpr int32_t songstats_beat_ticks = 24;

// Analyses samples (mono, 44100 Hz) whose tick t starts at frame t x hop.
// Ticks after the song first comes back to an earlier order are ignored.
// False when there are fewer than two orders or no samples.
bool songstats_analyse(const int16_t *samples, uint64_t count, const std::vector<songstats_tick> &ticks,
                       songstats_report *r);

// The peak of the signal between its samples: 4x oversampled with a
// windowed-sinc interpolator, in dBFS (-inf for silence as -200).
double songstats_true_peak_db(const int16_t *samples, uint64_t count);

// Median of the values (0 for none).
double songstats_median(std::vector<double> v);
