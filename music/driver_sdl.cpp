#include "music/driver.h"
#include "sound/devices.h"
#include "sound/slots.h"
#include <SDL.h>
#include <cstring>

// The SDL device, its stream fed by this driver's callback.
static int open_sdl_device(int rate) {
    sd_dsp16_callback = mix_newhand;
    return sd_dsp16_init(rate, 0, 0);
}

int mzx_init() {
    if (std::strcmp(mzx_soundmode, "0") == 0) {
        mzx_mode = 0;
        sd_ns_init();
    } else if (std::strcmp(mzx_soundmode, "1") == 0) {
        mzx_mode = 1;
        if (!open_sdl_device(22050)) return 0;
    } else if (std::strcmp(mzx_soundmode, "2") == 0) {
        mzx_mode = 2;
        if (!open_sdl_device(44100)) return 0;
    } else {
        return 0;
    }
    mzx_bringup();
    return 1;
}

void mzx_start(int rate) {
    mzx_startclock(rate, SDL_GetTicks());
    if (mzx_mode == 0) {
        // SDL 1.2 rounds the period up to its 10 ms grain (24 ms becomes
        // 30), so each call runs the ticks the clock says are due.
        SDL_InitSubSystem(SDL_INIT_TIMER);
        SDL_SetTimer((Uint32)mzx_tickms, mzx_timerhand);
    } else {
        // Taking the audio lock orders everything loaded so far before the
        // first callback on the audio thread.
        SDL_LockAudio();
        SDL_PauseAudio(0);
        SDL_UnlockAudio();
    }
}

uint32_t mzx_timerhand(uint32_t interval) {
    mzx_catchup(SDL_GetTicks());
    return interval;
}

void mzx_stop() {
    if (mzx_mode == 0) {
        SDL_SetTimer(0, nullptr);
    } else {
        sd_stop();
        sd_shutdown();
    }
}

uint32_t mzx_time() { return (SDL_GetTicks() - mzx_starttime) / (uint32_t)mzx_tickms; }
