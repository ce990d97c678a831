// The SDL audio device's request record, kept apart from devices.h so that
// only SDL-aware code sees SDL types.
#pragma once
#include <SDL.h>

extern SDL_AudioSpec sd_dsp16_spec;  // what sd_dsp16_init asks SDL_OpenAudio for

// Fills sd_dsp16_spec for a rate: 8-bit unsigned below 44100 Hz, else signed
// 16-bit; mono, 2048-sample buffers, callback mix_newhand.
void sd_dsp16_fillspec(int rate);

void sd_dsp16_sdinit();    // sd_init: prepares the mixer for the device rate
void sd_dsp16_shutdown();  // sd_shutdown: closes the stream
