// The sound device slots: fourteen replaceable operations and two texts.
// A device's set-up function fills the five control slots and then lets the
// mixer fill the nine voice slots. All are null until then.
//
// Sample memory contract: whoever registers a sample with sd_getsample
// guarantees that at least two readable bytes follow its length bytes
// (the mixer reads the byte at a loop end equal to the length, and the
// interpolating loops one byte further), and that the bytes do not change
// while the sample is registered. The module loader and the embedded song
// provide zero guard bytes.
#pragma once
#include <cstdint>

// Control slots (filled by the device).
extern void (*sd_init)();
extern void (*sd_secondhand)();
extern void (*sd_start)();
extern void (*sd_stop)();
extern void (*sd_shutdown)();

// Voice slots (filled by sd_mix_setfunctions).
extern int (*sd_getsample)(int number, const int8_t *data, uint32_t length, uint32_t loop_start, uint32_t loop_end,
                           int loop_flag);
extern void (*sd_selectchannel)(int voice);
extern void (*sd_setsample)(int number);
extern void (*sd_setamigaperiod)(int period);
extern void (*sd_setvolume)(int volume);
extern void (*sd_setpanning)(int pan);
extern void (*sd_setoffset)(uint32_t offset);
extern void (*sd_setmainvolume)(int volume);
extern void (*sd_setactivechannels)(int count);

extern const char *sd_errorstr;    // last device error, "" at start
extern const char *sd_devicename;  // device in use, "" at start

// Every slot null and both texts empty again, as before any set-up.
void sd_reset();
