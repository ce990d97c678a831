// Puts the mixer, its settings and the slot table back to a known state, so
// that each test starts as the program does after a device set-up.
#pragma once
#include "sound/mixer.h"
#include "sound/slots.h"
#include <cstdint>
#include <vector>

inline void reset_sound(int rate = 44100) {
    sd_reset();
    mix_reset();
    sd_mix_init(rate);
}

// Sample bytes with the two guard bytes the slot contract asks for.
inline std::vector<int8_t> sample_bytes(uint32_t length, int8_t fill = 0) {
    return std::vector<int8_t>(length + 2, fill);
}
