// The music driver: device choice, song loading, tick pacing from the audio
// callback (or a timer when silent), the music position and sync helpers.
#pragma once
#include <cstdint>

// SDL 1.2 audio callback: runs player ticks and the mixer over one buffer.
void mix_newhand(void *userdata, uint8_t *stream, int len);
