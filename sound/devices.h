// The two sound devices that can stand behind the slots: the SDL audio
// device (a mono SDL 1.2 stream fed by the music driver's callback) and the
// no-sound device (accepts every call, produces nothing). Each set-up fills
// the five control slots and lets the mixer fill the nine voice slots.
#pragma once

// SDL audio device: rate in Hz, two ignored arguments (callers pass 0).
// Returns 1 when the stream is open (paused), 0 with sd_errorstr set when not.
int sd_dsp16_init(int rate, int, int);
extern int sd_dsp16_rate;  // the rate last given to sd_dsp16_init, 44100 at start

// No-sound device; cannot fail, returns 1.
int sd_ns_init();
void sd_nothing();  // a control operation that does nothing
