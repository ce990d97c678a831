// The no-sound device: every control slot does nothing, and since sd_init
// does nothing the mixer keeps its zero-filled voices and built-in settings.
#include "sound/devices.h"
#include "sound/mixer.h"
#include "sound/slots.h"

void sd_nothing() {}

int sd_ns_init() {
    sd_init = sd_nothing;
    sd_secondhand = sd_nothing;
    sd_start = sd_nothing;
    sd_stop = sd_nothing;
    sd_shutdown = sd_nothing;
    sd_mix_setfunctions();
    sd_devicename = "Super Vrel NoSound Device 2.0c";
    return 1;
}
