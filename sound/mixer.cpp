// The software mixer's state and its voice operations, the glue between the
// voice slots and the voices: they write only the pending voices and the
// sample table, which the passes (sound/mixpass.cpp) then take over.
#include "sound/mixer.h"
#include "sound/slots.h"
#include <cmath>
#include <cstring>

int mix_rate = 44100;
int mix_mainvolume = 63;
int mix_activechannels = 4;
int mix_interpolate = 0;
int mix_endsilent = 0;
const int8_t mix_silence[4] = {};

mix_sample mix_samples[mix_maxsamples];
mix_voice mix_voices[mix_maxvoices];
mix_voice mix_active[mix_maxvoices];
mix_voice *mix_curvoice = nullptr;

// The steps of periods at rates. The player sets
// the periods of vibrato and slides on every tick, and the target does its
// doubles in software (hundreds of instructions a conversion), so the steps
// of the periods met are kept, by period, in a small table of their own.
struct mix_periodstep {
    int period, rate;  // 0: an empty entry
    int32_t step;
    uint32_t stepfrac;
};
constexpr int mix_periodsteps = 1024;
static mix_periodstep mix_periodstep_memo[mix_periodsteps];

// The largest magnitude among the bytes a registered sample's plain loops can
// read (indices 0 to its length), found as it is registered; the bytes of a
// registered sample do not change.
struct mix_samplepeak {
    const int8_t *data;
    uint32_t length;
    uint32_t peak;
};
static mix_samplepeak mix_samplepeaks[mix_maxsamples];

uint32_t mix_voicepeak(const mix_voice *v) {
    if (v->sample < 0 || v->sample >= mix_maxsamples) return 128;
    const mix_samplepeak &p = mix_samplepeaks[v->sample];
    return p.data && p.data == v->data && p.length == v->length ? p.peak : 128;
}

void mix_voice_reset(mix_voice *v) {
    *v = mix_voice{};
    v->pan = 127;
    v->stepchanged = 1;
    v->poschanged = 1;
}

void mix_sample_reset(mix_sample *s) { *s = mix_sample{}; }

void mix_reset() {
    mix_rate = 44100;
    mix_mainvolume = 63;
    mix_activechannels = 4;
    mix_interpolate = 0;
    mix_endsilent = 0;
    std::memset(mix_samples, 0, sizeof mix_samples);
    std::memset(mix_voices, 0, sizeof mix_voices);
    std::memset(mix_active, 0, sizeof mix_active);
    mix_curvoice = nullptr;
    std::memset(mix_periodstep_memo, 0, sizeof mix_periodstep_memo);
    std::memset(mix_samplepeaks, 0, sizeof mix_samplepeaks);
}

void sd_mix_init(int rate) {
    mix_rate = rate;
    for (mix_voice &v : mix_voices) mix_voice_reset(&v);
    for (mix_voice &v : mix_active) mix_voice_reset(&v);
    for (mix_sample &s : mix_samples) mix_sample_reset(&s);
    std::memset(mix_samplepeaks, 0, sizeof mix_samplepeaks);
}

void sd_mix_setfunctions() {
    sd_getsample = sd_mix_getsample;
    sd_selectchannel = sd_mix_selectchannel;
    sd_setsample = sd_mix_setsample;
    sd_setamigaperiod = sd_mix_setamigaperiod;
    sd_setvolume = sd_mix_setvolume;
    sd_setpanning = sd_mix_setpanning;
    sd_setoffset = sd_mix_setoffset;
    sd_setmainvolume = sd_mix_setmainvolume;
    sd_setactivechannels = sd_mix_setactivechannels;
}

// A loop that ended past the sample, or started past its own end, would make
// the loops read outside the sample's memory; such loops are pulled in to the
// sample (loop start <= loop end <= length), which leaves every valid loop as
// it was given.
int sd_mix_getsample(int number, const int8_t *data, uint32_t length, uint32_t loop_start, uint32_t loop_end,
                     int loop_flag) {
    if (number < 0 || number >= mix_maxsamples) return 0;
    if (loop_end > length) loop_end = length;
    if (loop_start > loop_end) loop_start = loop_end;
    mix_sample *s = &mix_samples[number];
    s->data = data;
    s->length = length;
    s->loopstart = loop_start;
    s->loopend = loop_end;
    s->loop = loop_flag;
    uint32_t peak = 0;
    if (data)
        for (uint32_t i = 0; i <= length; i++) {
            const uint32_t m = data[i] < 0 ? (uint32_t)-data[i] : (uint32_t)data[i];
            if (m > peak) peak = m;
        }
    mix_samplepeaks[number] = {data, length, peak};
    return 1;
}

// Voice calls before any selection, or for a voice or sample number out of
// range, are ignored rather than writing outside the tables.
void sd_mix_selectchannel(int voice) {
    if (voice >= 0 && voice < mix_maxvoices) mix_curvoice = &mix_voices[voice];
}

void sd_mix_setsample(int number) {
    mix_voice *v = mix_curvoice;
    if (!v || number < 0 || number >= mix_maxsamples) return;
    const mix_sample *s = &mix_samples[number];
    v->sample = number;
    v->data = s->data;
    v->loopstart = s->loopstart;
    v->loopend = s->loopend;
    v->loop = s->loop;
    v->length = s->length;
}

// The step of a period at the rate, as the doubles give it.
static mix_periodstep mix_periodstep_of(int period, int rate) {
    double x = mix_paulaclock / ((double)period * (double)rate);
    double whole;
    double frac = std::modf(x, &whole);
    return {period, rate, (3546836 / period) / rate, (uint32_t)(int32_t)(frac * 16777216.0) << 8};
}

void sd_mix_setamigaperiod(int period) {
    mix_voice *v = mix_curvoice;
    if (!v) return;
    if (period == 0 || mix_rate == 0) {
        // A rate of 0 cannot come from a device; it holds the voice like period 0.
        v->step = 0;
        v->stepfrac = 0;
    } else {
        mix_periodstep *memo = &mix_periodstep_memo[(unsigned)period % mix_periodsteps];
        if (memo->period != period || memo->rate != mix_rate) *memo = mix_periodstep_of(period, mix_rate);
        v->step = memo->step;
        v->stepfrac = memo->stepfrac;
    }
    v->stepchanged = 1;
}

void sd_mix_setvolume(int volume) {
    if (mix_curvoice) mix_curvoice->volume = volume;
}

void sd_mix_setpanning(int pan) {
    if (mix_curvoice) mix_curvoice->pan = pan;
}

void sd_mix_setoffset(uint32_t offset) {
    mix_voice *v = mix_curvoice;
    if (!v) return;
    if (offset > v->loopend) v->loop = 0;
    if (offset < v->length) {
        v->pos = offset;
        v->posfrac = 0;
        v->poschanged = 1;
    }
}

void sd_mix_setmainvolume(int volume) { mix_mainvolume = volume >= 253 ? 252 : volume; }

void sd_mix_setactivechannels(int count) { mix_activechannels = count; }
