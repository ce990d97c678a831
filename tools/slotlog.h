// Watches the voice slots: what was last sent to each channel (sample,
// period, volume), for tick logs. Installed over the mixer's operations,
// which it passes every call on to.
#pragma once
#include <cstdint>

extern int32_t slotlog_sample[32], slotlog_period[32], slotlog_volume[32];

void slotlog_install();  // after the device filled the slots
