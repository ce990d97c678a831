/*
 * Puts logging functions in front of four slot operations, each passing its call on through the
 * pointer saved at install. Sample, period and volume are filed under the channel selected last.
 */
#include "tools/slotlog.h"
#include "sound/slots.h"
#include <cstring>

int32_t slotlog_sample[32], slotlog_period[32], slotlog_volume[32];

static int channel;
static void (*next_select)(int);
static void (*next_sample)(int);
static void (*next_period)(int);
static void (*next_volume)(int);

static void log_select(int v) {
    // The mask keeps the index inside the 32 entries: 33 logs to entry 1, though the next function
    // still gets 33.
    channel = v & 31;
    next_select(v);
}
static void log_sample(int s) {
    slotlog_sample[channel] = s;
    next_sample(s);
}
static void log_period(int p) {
    slotlog_period[channel] = p;
    next_period(p);
}
static void log_volume(int v) {
    slotlog_volume[channel] = v;
    next_volume(v);
}

void slotlog_install() {
    std::memset(slotlog_sample, 0, sizeof slotlog_sample);
    std::memset(slotlog_period, 0, sizeof slotlog_period);
    std::memset(slotlog_volume, 0, sizeof slotlog_volume);
    channel = 0;
    // Saved before being replaced. Installing again over the loggers would make them call
    // themselves without end.
    next_select = sd_selectchannel;
    next_sample = sd_setsample;
    next_period = sd_setamigaperiod;
    next_volume = sd_setvolume;
    sd_selectchannel = log_select;
    sd_setsample = log_sample;
    sd_setamigaperiod = log_period;
    sd_setvolume = log_volume;
}
