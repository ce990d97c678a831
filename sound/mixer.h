// The software mixer's state and voice operations: 32 sample slots, 32
// voices kept twice (pending, written by the voice operations, and active,
// advanced by the passes of sound/mixpass.h), the settings, and what
// sd_mix_setfunctions puts into the voice slots. Positions and steps are
// 32.32 fixed point; floating point is used only in the period conversion.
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
// 0 (the show): a voice whose sample ends without a loop holds its first
// byte; non-zero (ProTracker's rule, set by the tools with the player's
// setting): it falls silent, reading mix_silence, until an offset starts it
// again.
extern int mix_endsilent;  // 0
extern const int8_t mix_silence[4];

extern mix_sample mix_samples[mix_maxsamples];
extern mix_voice mix_voices[mix_maxvoices];  // pending
extern mix_voice mix_active[mix_maxvoices];  // active
extern mix_voice *mix_curvoice;              // selected pending voice

// A voice or sample slot to its reset state (pan 127, both changed flags
// set, everything else 0 or null).
void mix_voice_reset(mix_voice *v);
void mix_sample_reset(mix_sample *s);
// The largest magnitude of a byte the plain loops can read for the voice
// (its sample's bytes 0 to length): known for a voice that plays a
// registered sample as registered, 128 otherwise.
uint32_t mix_voicepeak(const mix_voice *v);

// Settings, tables and the selection back to what a fresh process holds:
// zero-filled voices and sample slots (not their reset state), no voice
// selected.
void mix_reset();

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
