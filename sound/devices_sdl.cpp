// The SDL audio device: opens a mono stream whose callback (handed over by
// the music driver: mix_newhand, which runs the player and the mixer) fills
// every buffer. The stream is left paused; the music driver starts it when
// the song starts.
#include "sound/devices.h"
#include "sound/dsp16_sdl.h"
#include "sound/mixer.h"
#include "sound/slots.h"
#include <cstring>

void (*sd_dsp16_callback)(void *, uint8_t *, int) = nullptr;
int sd_dsp16_rate = 44100;
SDL_AudioSpec sd_dsp16_spec;

void sd_dsp16_fillspec(int rate) {
    std::memset(&sd_dsp16_spec, 0, sizeof sd_dsp16_spec);
    sd_dsp16_spec.freq = rate;
    sd_dsp16_spec.format = rate < 44100 ? AUDIO_U8 : AUDIO_S16LSB;
    sd_dsp16_spec.channels = 1;
    sd_dsp16_spec.samples = 2048;
    sd_dsp16_spec.callback = sd_dsp16_callback;
    sd_dsp16_spec.userdata = nullptr;
}

void sd_dsp16_reset() {
    sd_dsp16_callback = nullptr;
    sd_dsp16_rate = 44100;
    std::memset(&sd_dsp16_spec, 0, sizeof sd_dsp16_spec);
}

static void sd_dsp16_sdinit() { sd_mix_init(sd_dsp16_rate); }
static void sd_dsp16_shutdown() { SDL_CloseAudio(); }

int sd_dsp16_init(int rate, int, int) {
    sd_dsp16_rate = rate;
    sd_dsp16_fillspec(rate);
    // No obtained record: SDL converts to whatever the hardware takes.
    if (SDL_OpenAudio(&sd_dsp16_spec, nullptr) < 0) {
        sd_errorstr = "SDL audio error";
        return 0;
    }
    sd_fillslots(sd_dsp16_sdinit, sd_dsp16_shutdown, "SDL audio");
    return 1;
}
