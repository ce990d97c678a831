/*
 * Defines the slots as plain global function pointers that start null, and lets sd_reset put them
 * back to that state. A caller must run a device's set-up function first, since calling an empty
 * slot jumps through a null pointer.
 */
#include "sound/slots.h"

void (*sd_init)() = nullptr;
void (*sd_secondhand)() = nullptr;
void (*sd_start)() = nullptr;
void (*sd_stop)() = nullptr;
void (*sd_shutdown)() = nullptr;

int (*sd_getsample)(int, const int8_t *, uint32_t, uint32_t, uint32_t, int) = nullptr;
void (*sd_selectchannel)(int) = nullptr;
void (*sd_setsample)(int) = nullptr;
void (*sd_setamigaperiod)(int) = nullptr;
void (*sd_setvolume)(int) = nullptr;
void (*sd_setpanning)(int) = nullptr;
void (*sd_setoffset)(uint32_t) = nullptr;
void (*sd_setmainvolume)(int) = nullptr;
void (*sd_setactivechannels)(int) = nullptr;

const char *sd_errorstr = "";
const char *sd_devicename = "";

void sd_reset() {
    // Assignments are chained only among slots of one signature, because the pointer types must
    // match.
    sd_init = sd_secondhand = sd_start = sd_stop = sd_shutdown = nullptr;
    sd_getsample = nullptr;
    sd_selectchannel = sd_setsample = sd_setamigaperiod = sd_setvolume = sd_setpanning = nullptr;
    sd_setoffset = nullptr;
    sd_setmainvolume = sd_setactivechannels = nullptr;
    sd_errorstr = "";
    sd_devicename = "";
}
