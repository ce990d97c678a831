// The set-up every device ends with, the no-sound device (every control
// slot does nothing, and since sd_init does nothing the mixer keeps its
// zero-filled voices and built-in settings) and the offline device, the SDL
// device without its stream.
#include "sound/devices.h"
#include "sound/mixer.h"
#include "sound/slots.h"

void sd_nothing() {}

void sd_fillslots(void (*init)(), void (*shutdown)(), const char *name) {
    sd_init = init;
    sd_secondhand = sd_nothing;
    sd_start = sd_nothing;
    sd_stop = sd_nothing;
    sd_shutdown = shutdown;
    sd_mix_setfunctions();
    sd_devicename = name;
}

int sd_ns_init() {
    sd_fillslots(sd_nothing, sd_nothing, "Super Vrel NoSound Device 2.0c");
    return 1;
}

// Written by every sd_offline_init before its sd_init can run, so it never
// needs a reset of its own.
static int sd_offline_rate = 44100;

static void sd_offline_sdinit() { sd_mix_init(sd_offline_rate); }

int sd_offline_init(int rate) {
    sd_offline_rate = rate;
    sd_fillslots(sd_offline_sdinit, sd_nothing, "offline mixer");
    return 1;
}
