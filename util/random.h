// The random numbers of the show: the same sequence as glibc's rand(), on
// every platform, so a frame drawn with the lettering's jitter or a song
// played with the random waveform comes out the same whatever C library
// the program is linked with. One generator for the whole program, used
// on one thread at a time (start-up loads the song, the frame loop draws).
#pragma once
#include <cstdint>

constexpr int32_t random_max = 2147483647;  // RAND_MAX of glibc

// Starts the sequence as srand(seed) does; seed 0 counts as seed 1.
void random_seed(uint32_t seed);

// The sequence a fresh process starts with (seed 1).
void random_reset();

// The next number, 0 .. random_max: what rand() would return.
int32_t random_next();
