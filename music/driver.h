// The music driver: device choice, song loading, tick pacing from the audio
// callback (or a timer when silent), the music position that the
// choreography follows, and a small synchronisation toolkit.
#pragma once
#include <atomic>
#include <cstdint>

extern int mzx_mode;               // 0 silent (timer), 1 22050 Hz 8-bit, 2 44100 Hz 16-bit
extern const char *mzx_soundmode;  // built-in sound-mode setting, "2"
extern int mzx_rate;               // player ticks per second
extern int mzx_tickms;             // 1000 / mzx_rate
extern uint32_t mzx_starttime;     // SDL_GetTicks at mzx_start
extern int mix_done;               // frames produced in the current buffer
extern int mix_remainder;          // frames still owed to the last started tick
extern int32_t mzx_trigcount[32];
extern int mzx_nexthandle;
extern int mzx_cbcount;
constexpr int mzx_maxcallbacks = 1024;
extern void (*callbacks[mzx_maxcallbacks])();
extern int cbhandles[mzx_maxcallbacks];

int mzx_init();         // opens the device of mzx_soundmode; 1 when ready
int mzx_init_silent();  // the no-sound device and the timer; always 1
// The start of an offline render: the offline device at rate (44100 and up:
// 16-bit mode 2, below: 8-bit mode 1), brought up, and no buffer begun nor
// tick owed. The caller then calls mix_newhand for every buffer; always 1.
int mzx_init_offline(int rate);
// What follows a device's set-up in every start (mzx_init, mzx_init_silent,
// mzx_init_offline): empties the callback registry, prepares the mixer
// through sd_init, sets the main volume 64 and calls sd_start.
void mzx_bringup();
int mzx_get(uint8_t *image);  // loads a module and resets the player
void mzx_start(int rate);
void mzx_setrate(int rate);  // mzx_rate and mzx_tickms, no clock
// mzx_setrate, and now (ms) as mzx_starttime, from which mzx_time counts;
// the silent mode's count starts afresh at its next mzx_catchup.
void mzx_startclock(int rate, uint32_t now);
// Called after every tick when set (offline tools; in a browser, the show
// notes when each tick will sound); null in the native show.
extern void (*mzx_tickhook)();
int32_t mzx_position();  // order position x 100 + row; -37 before the first tick
// Every driver global back to the value a fresh process starts with (no
// mode chosen, no callbacks, counters at 999999, position 0, no tick hook).
void mzx_reset();

// SDL 1.2 audio callback: runs player ticks and the mixer over one buffer.
void mix_newhand(void *userdata, uint8_t *stream, int len);
// Silent mode (nothing in other modes): runs the ticks still due at now (ms,
// on the clock mzx_startclock was given), so that mzx_rate x elapsed ms /
// 1000 ticks have run in all since the first call after mzx_startclock. A
// timer that fires late or on a coarse grain neither slows the song nor
// lets it drift; the clock may wrap.
void mzx_catchup(uint32_t now);
// SDL 1.2 timer callback of the silent mode: mzx_catchup at SDL_GetTicks.
uint32_t mzx_timerhand(uint32_t interval);
// One player tick with its trigger update, and the position published.
void mzx_tick();
void mzx_updatetriggers();

// Synchronisation toolkit; the show itself does not use it.
struct mzx_sync {
    int32_t channel_lo, channel_hi;
    int32_t sample_lo, sample_hi;
    int32_t unused_lo, unused_hi;
    int32_t effect_lo, effect_hi;
    int32_t param_lo, param_hi;
    int32_t order_lo, order_hi;
    int32_t row_modulus;
    int32_t row_lo, row_hi;
    int32_t tick_lo, tick_hi;
};
int mzx_addcallback(void (*function)());
int mzx_inrange(int32_t value, int32_t low, int32_t high);
int mzx_syncmatch(const mzx_sync *condition);
void mzx_stop();
uint32_t mzx_time();
void mzx_volume(double fraction);
