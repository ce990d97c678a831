// The SDL audio device's request record and rate, kept apart from
// devices.h so that only SDL-aware code sees SDL types; tests read them.
#pragma once
#include <SDL.h>

extern SDL_AudioSpec sd_dsp16_spec;  // what sd_dsp16_init asks SDL_OpenAudio for
extern int sd_dsp16_rate;            // the rate last given to sd_dsp16_init, 44100 at start

// Fills sd_dsp16_spec for a rate: 8-bit unsigned below 44100 Hz, else signed
// 16-bit; mono, 2048-sample buffers, callback sd_dsp16_callback as it is now.
void sd_dsp16_fillspec(int rate);
