// The two sound devices that can stand behind the slots: the SDL audio
// device (a mono SDL 1.2 stream fed by the callback its opener hands over)
// and the no-sound device (accepts every call, produces nothing). Each
// set-up fills the five control slots and lets the mixer fill the nine
// voice slots, through sd_fillslots.
#pragma once
#include <cstdint>

// SDL audio device: rate in Hz, two ignored arguments (callers pass 0).
// Returns 1 when the stream is open (paused), 0 with sd_errorstr set when not
// (also when no callback has been handed over: SDL refuses a null one).
int sd_dsp16_init(int rate, int, int);
// What the stream calls for every buffer, with a null userdata: the music
// driver hands over its mix_newhand before it opens the device, so that
// sound output needs nothing from the music above it. Null at start.
extern void (*sd_dsp16_callback)(void *userdata, uint8_t *stream, int len);
// The SDL audio device's state back to its start values: no callback, rate
// 44100, an empty request record. An open stream stays open.
void sd_dsp16_reset();

// No-sound device; cannot fail, returns 1.
int sd_ns_init();

// Offline device for tools that render to a file: no stream, and no control
// operation does anything, except that sd_init prepares the mixer for rate
// as the SDL device prepares it for its own. Whoever holds it takes buffers
// by calling the stream callback itself. Cannot fail, returns 1.
int sd_offline_init(int rate);
void sd_nothing();  // a control operation that does nothing

// What every device's set-up ends with: sd_init and sd_shutdown as given,
// sd_secondhand, sd_start and sd_stop doing nothing (no device needs them),
// the mixer's nine voice operations, and the device's name.
void sd_fillslots(void (*init)(), void (*shutdown)(), const char *name);
