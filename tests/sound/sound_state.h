// Puts the mixer, its settings and the slot table back to a known state, so
// that each test starts as the program does after a device set-up.
#pragma once
#include "sound/mixer.h"
#include "sound/slots.h"
#include <cstdint>
#include <vector>

inline void clear_slots() {
    sd_init = sd_secondhand = sd_start = sd_stop = sd_shutdown = nullptr;
    sd_getsample = nullptr;
    sd_selectchannel = nullptr;
    sd_setsample = nullptr;
    sd_setamigaperiod = nullptr;
    sd_setvolume = nullptr;
    sd_setpanning = nullptr;
    sd_setoffset = nullptr;
    sd_setmainvolume = nullptr;
    sd_setactivechannels = nullptr;
    sd_errorstr = "";
    sd_devicename = "";
}

inline void reset_sound(int rate = 44100) {
    clear_slots();
    sd_mix_init(rate);
    mix_mainvolume = 63;
    mix_activechannels = 4;
    mix_interpolate = 0;
    mix_curvoice = nullptr;
}

// Sample bytes with the two guard bytes the slot contract asks for.
inline std::vector<int8_t> sample_bytes(uint32_t length, int8_t fill = 0) {
    return std::vector<int8_t>(length + 2, fill);
}
