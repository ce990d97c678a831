// The software mixer: 32 sample slots, 32 voices kept twice (pending, written
// by the voice operations, and active, advanced by the passes), the mono and
// stereo passes with their plain and interpolating loops, and the output
// conversions. Positions and steps are 32.32 fixed point; no floating point is
// used per output sample, only in the period conversion.
#pragma once
#include <cstdint>

constexpr int mix_maxvoices = 32;
constexpr int mix_maxsamples = 32;
constexpr int mix_accumsize = 20480;
constexpr double mix_paulaclock = 3546836.0;

struct mix_sample {
    const int8_t *data;  // caller's bytes (with two guard bytes after length)
    uint32_t length;
    uint32_t loopstart;
    uint32_t loopend;  // loop start plus loop length
    int loop;          // non-zero: the sample loops
};

struct mix_voice {
    const int8_t *data;
    int sample;  // last sample number given; not read by the mixing
    int volume;
    uint32_t posfrac;   // position fraction, 1/2^32 byte
    uint32_t pos;       // whole byte index
    uint32_t stepfrac;  // step fraction; only its top 24 bits are ever set
    int32_t step;       // whole bytes per output sample
    uint32_t loopstart;
    uint32_t loopend;
    int loop;
    uint32_t length;
    int pan;  // 0 left .. 255 right
    int reserved;
    int stepchanged;  // the player set the rate since the last pass
    int poschanged;   // the player set the position since the last pass
};

// Settings, with their start values.
extern int mix_rate;            // 44100
extern int mix_mainvolume;      // 63
extern int mix_activechannels;  // 4
extern int mix_interpolate;     // 0

extern mix_sample mix_samples[mix_maxsamples];
extern mix_voice mix_voices[mix_maxvoices];  // pending
extern mix_voice mix_active[mix_maxvoices];  // active
extern mix_voice *mix_curvoice;              // selected pending voice
extern int32_t mix_accum[mix_accumsize];

void mix_voice_reset(mix_voice *v);
void mix_sample_reset(mix_sample *s);
void mix_takevoice(mix_voice *pending, mix_voice *active);
void mix_step(mix_voice *v);   // advance by one output sample
void mix_bound(mix_voice *v);  // loop back or stop at the sample's end
// How many of the next `remaining` output samples the voice can take with
// mix_step alone, before one needs mix_bound.
int mix_runlength(const mix_voice *v, int remaining);

// Mixing loops: advance the voice count times, adding into acc (one entry per
// sample for mono, left then right for stereo).
void mix_mono_plain(mix_voice *v, int32_t *acc, int count, uint32_t gain);
void mix_mono_interp(mix_voice *v, int32_t *acc, int count, uint32_t gain);
void mix_stereo_plain(mix_voice *v, int32_t *acc, int count, uint32_t lgain, uint32_t rgain);
void mix_stereo_interp(mix_voice *v, int32_t *acc, int count, uint32_t lgain, uint32_t rgain);

// Output conversions of count accumulator values (2 x count for stereo).
void mix_out16(int16_t *out, const int32_t *acc, int count);
void mix_out8(uint8_t *out, const int32_t *acc, int count);
void mix_out16_stereo(int16_t *out, const int32_t *acc, int count);
void mix_out8_stereo(uint8_t *out, const int32_t *acc, int count);

// Operations installed into the voice slots.
void sd_mix_init(int rate);
void sd_mix_setfunctions();
int sd_mix_getsample(int number, const int8_t *data, uint32_t length, uint32_t loop_start, uint32_t loop_end,
                     int loop_flag);
void sd_mix_selectchannel(int voice);
void sd_mix_setsample(int number);
void sd_mix_setamigaperiod(int period);
void sd_mix_setvolume(int volume);
void sd_mix_setpanning(int pan);
void sd_mix_setoffset(uint32_t offset);
void sd_mix_setmainvolume(int volume);
void sd_mix_setactivechannels(int count);

// Offline tools only, null in the show: called with each piece of a mono
// pass's accumulated values just before their conversion to output samples,
// to measure them or to scale them in place.
extern void (*mix_monohook)(int32_t *acc, int count);

// Passes: take the pending voices, mix the active ones, convert. count is in
// output samples (mono) or frames (stereo); sixteen selects signed 16-bit
// output, otherwise unsigned 8-bit.
void sd_mix_mono(void *buf, int count, int sixteen);
void sd_mix_stereo(void *buf, int count, int sixteen);
