// The SDL audio device: opens a mono stream whose callback (the music
// driver's mix_newhand) runs the player and the mixer. The stream is left
// paused; the music driver starts it when the song starts.
#include "sound/devices.h"
#include "sound/dsp16_sdl.h"
#include "music/driver.h"
#include "sound/mixer.h"
#include "sound/slots.h"
#include <cstring>

int sd_dsp16_rate = 44100;
SDL_AudioSpec sd_dsp16_spec;

void sd_dsp16_fillspec(int rate) {
    std::memset(&sd_dsp16_spec, 0, sizeof sd_dsp16_spec);
    sd_dsp16_spec.freq = rate;
    sd_dsp16_spec.format = rate < 44100 ? AUDIO_U8 : AUDIO_S16LSB;
    sd_dsp16_spec.channels = 1;
    sd_dsp16_spec.samples = 2048;
    sd_dsp16_spec.callback = mix_newhand;
    sd_dsp16_spec.userdata = nullptr;
}

void sd_dsp16_sdinit() { sd_mix_init(sd_dsp16_rate); }
void sd_dsp16_shutdown() { SDL_CloseAudio(); }

int sd_dsp16_init(int rate, int, int) {
    sd_dsp16_rate = rate;
    sd_dsp16_fillspec(rate);
    // No obtained record: SDL converts to whatever the hardware takes.
    if (SDL_OpenAudio(&sd_dsp16_spec, nullptr) < 0) {
        sd_errorstr = "SDL audio error";
        return 0;
    }
    sd_init = sd_dsp16_sdinit;
    sd_secondhand = sd_nothing;
    sd_start = sd_nothing;
    sd_stop = sd_nothing;
    sd_shutdown = sd_dsp16_shutdown;
    sd_mix_setfunctions();
    sd_devicename = "SDL audio";
    return 1;
}
