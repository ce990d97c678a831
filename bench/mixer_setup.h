// The mixer's benchmark voices, shared by bench/mixer.cpp and the target
// driver (bench/arm/driver.cpp): looping samples of different loop lengths,
// voices spread over the usual period range (about 0.1 to 0.7 bytes per
// output sample at 44100 Hz), so that runs end at loop ends now and then as
// in a song. Each pass is one player tick's 1075 output samples.
#pragma once
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include "sound/slots.h"
#include <cstdint>

constexpr int tick_samples = 1075;
constexpr uint32_t sample_length = 6000;

inline int8_t sample_data[mix_maxsamples][sample_length + 2];

inline void mixer_setup(int voices, int interpolate) {
    sd_mix_init(44100);
    sd_mix_setfunctions();
    sd_setmainvolume(64);
    sd_setactivechannels(voices);
    mix_interpolate = interpolate;
    for (int s = 1; s < mix_maxsamples; s++) {
        for (uint32_t i = 0; i < sample_length + 2; i++) sample_data[s][i] = (int8_t)(i * (uint32_t)s * 7);
        uint32_t loopstart = 200u * (uint32_t)s;
        sd_getsample(s, sample_data[s], sample_length, loopstart, sample_length, 1);
    }
    for (int v = 0; v < voices; v++) {
        sd_selectchannel(v);
        sd_setsample(1 + v % (mix_maxsamples - 1));
        sd_setvolume(40 + v % 25);
        sd_setamigaperiod(113 + 23 * v);
        sd_setoffset(0);
    }
}
