// The mixing passes and their loops: each pass takes the pending voices into
// the active ones (sound/mixer.h), mixes the active voices into the
// accumulator and converts it (sound/mixout.h). Called directly by the audio
// callback, never through a slot, and never two at once.
#pragma once
#include "sound/mixer.h"
#include <cstdint>

extern int32_t mix_accum[mix_accumsize];  // what a pass sums into

// Offline tools only, null in the show: called with each piece of a mono
// pass's accumulated values just before their conversion to output samples,
// to measure them or to scale them in place.
extern void (*mix_monohook)(int32_t *acc, int count);

// x86-64: the plain loops read eight output samples' bytes with one AVX2
// gather, on machines that have it (true there at start-up); set false, they
// go one sample at a time as everywhere else, which tests compare.
#if defined(__x86_64__) && defined(__GNUC__)
#define MIX_GATHER 1
extern bool mix_gather;
#endif

// The pending voice into the active one; the position and the step only
// when the player set them since the last pass (their flags then cleared).
void mix_takevoice(mix_voice *pending, mix_voice *active);
void mix_step(mix_voice *v);  // advance by one output sample, 32.32 with carry

// Mixing loops: advance the voice count times, adding into acc (one entry per
// sample for mono, left then right for stereo).
void mix_mono_plain(mix_voice *v, int32_t *acc, int count, uint32_t gain);
void mix_mono_interp(mix_voice *v, int32_t *acc, int count, uint32_t gain);
void mix_stereo_plain(mix_voice *v, int32_t *acc, int count, uint32_t lgain, uint32_t rgain);
void mix_stereo_interp(mix_voice *v, int32_t *acc, int count, uint32_t lgain, uint32_t rgain);

// Passes: take the pending voices, mix the active ones, convert. count is in
// output samples (mono, at most mix_accumsize) or frames (stereo, at most
// mix_accumsize / 2 at once; longer passes are cut into pieces); sixteen
// selects signed 16-bit output, otherwise unsigned 8-bit.
void sd_mix_mono(void *buf, int count, int sixteen);
void sd_mix_stereo(void *buf, int count, int sixteen);
