// The player's fixed tables: the period table (a note index and a finetune
// row give an Amiga period) and the four vibrato/tremolo waveforms.
#pragma once
#include <cstdint>

constexpr int pt_rownotes = 85;     // entries per finetune row
constexpr int pt_nonote = 84;       // note index of a cell without a note
constexpr int pt_minperiod = 27;    // smallest and greatest table entries:
constexpr int pt_maxperiod = 3628;  // the limits of every period slide

// 16 finetune rows of 85 entries: rows 0..7 hold finetunes 0..+7, rows
// 8..15 hold -8..-1. Entries 0..83 are seven octaves of notes falling in
// period; entry 84 repeats entry 83 and only ends searches.
extern const uint16_t pt_periodtable[16 * pt_rownotes];

// One cycle of 64 entries each.
extern const int16_t pt_sinetable[64];
extern int16_t pt_ramptable[64];  // filled by pt_init
extern const int16_t pt_squaretable[64];
extern int16_t pt_randtable[64];  // filled by pt_init

// Selection order of commands E4 and E7: sine, ramp, square, random.
extern const int16_t *const pt_waveforms[4];

// Period of note n in finetune row f.
inline int pt_period(int f, int n) { return pt_periodtable[f * pt_rownotes + n]; }
