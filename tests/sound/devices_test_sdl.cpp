// The SDL audio device: the stream it asks for at each rate, a failing open
// that leaves the slots alone, and a successful open under SDL's dummy driver.
#include "sound/devices.h"
#include "sound/dsp16_sdl.h"
#include "sound/mixer.h"
#include "sound/slots.h"
#include "tests/sound/sound_state.h"
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Stands for the callback the music driver hands over.
void silence(void *, uint8_t *stream, int len) { std::memset(stream, 0, (size_t)len); }

// The spec must carry whatever sd_dsp16_callback holds, so the callback is set before
// sd_dsp16_fillspec runs.
TEST(SdlDevice, RequestedSpecFollowsTheRate) {
    sd_dsp16_callback = silence;
    struct Case {
        int rate;
        Uint16 format;
    };
    // The pair 44100 and 44099 pins the boundary: from 44100 up the device asks for signed 16-bit
    // samples, one below it for unsigned 8-bit ones.
    const Case cases[] = {{44100, AUDIO_S16LSB}, {48000, AUDIO_S16LSB}, {44099, AUDIO_U8}, {22050, AUDIO_U8}};
    for (const Case &c : cases) {
        sd_dsp16_fillspec(c.rate);
        EXPECT_EQ(sd_dsp16_spec.freq, c.rate);
        EXPECT_EQ(sd_dsp16_spec.format, c.format) << c.rate;
        EXPECT_EQ(sd_dsp16_spec.channels, 1);
        EXPECT_EQ(sd_dsp16_spec.samples, 2048);
        EXPECT_EQ(sd_dsp16_spec.callback, silence);
        EXPECT_EQ(sd_dsp16_spec.userdata, nullptr);
    }
    // In SDL's format codes the low byte is the sample width in bits and the top bit marks signed
    // samples, so 0x8010 reads as signed, 16 bits.
    EXPECT_EQ(AUDIO_U8, 8);
    EXPECT_EQ(AUDIO_S16LSB, 0x8010);
}

// Sets an environment variable for one scope.
struct EnvVar {
    std::string name, old;
    // Tells a variable that was unset from one set to an empty string, so the destructor can
    // restore either state.
    bool had;
    EnvVar(const char *n, const char *value) : name(n) {
        const char *o = std::getenv(n);
        had = o != nullptr;
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        if (had) old = o;
        setenv(n, value, 1);
    }
    ~EnvVar() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(SdlDevice, FailedOpenLeavesEverySlotNull) {
    struct Case {
        const char *driver;
        void (*callback)(void *, uint8_t *, int);
    };
    const Case cases[] = {
        // SDL fails in SDL_Init or in SDL_OpenAudio; either way the open fails.
        {"no_such_audio_driver", silence},
        // A working driver, but nobody handed over a callback.
        {"dummy", nullptr},
    };
    for (const Case &c : cases) {
        reset_sound();
        sd_dsp16_callback = c.callback;
        // SDL picks its audio driver when the subsystem starts. Audio is therefore shut down
        // first, the variable set next and SDL_Init called last; otherwise the driver of an
        // earlier test would stay in use.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        EnvVar driver("SDL_AUDIODRIVER", c.driver);
        SDL_Init(SDL_INIT_AUDIO);
        EXPECT_EQ(sd_dsp16_init(22050, 0, 0), 0) << c.driver;
        EXPECT_STREQ(sd_errorstr, "SDL audio error");
        EXPECT_STREQ(sd_devicename, "");
        EXPECT_EQ(sd_dsp16_rate, 22050) << "the rate is stored before the open";
        // The slots have different function types, so they are cast to void * to be checked in one
        // loop.
        void *slots[] = {(void *)sd_init,          (void *)sd_secondhand,       (void *)sd_start,
                         (void *)sd_stop,          (void *)sd_shutdown,         (void *)sd_getsample,
                         (void *)sd_selectchannel, (void *)sd_setsample,        (void *)sd_setamigaperiod,
                         (void *)sd_setvolume,     (void *)sd_setpanning,       (void *)sd_setoffset,
                         (void *)sd_setmainvolume, (void *)sd_setactivechannels};
        for (void *s : slots) EXPECT_EQ(s, nullptr) << c.driver;
        // Runs before the EnvVar goes out of scope, so the next case starts without a driver
        // chosen for this one.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

TEST(SdlDevice, OpensUnderTheDummyDriverAndPreparesTheMixer) {
    reset_sound();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    EnvVar driver("SDL_AUDIODRIVER", "dummy");
    sd_dsp16_callback = silence;
    // An ASSERT, because the later lines call through the slots, which would be null after a
    // failed open.
    ASSERT_EQ(sd_dsp16_init(22050, 0, 0), 1) << SDL_GetError();
    EXPECT_STREQ(sd_devicename, "SDL audio");
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED) << "the stream is left paused";
    EXPECT_EQ(sd_setoffset, sd_mix_setoffset);
    EXPECT_EQ(sd_start, sd_nothing);
    sd_init();
    EXPECT_EQ(mix_rate, 22050) << "sd_init prepares the mixer for the device rate";
    // These slots have no result to compare; calling them shows that each is filled and can be run
    // in this order.
    sd_start();
    sd_stop();
    sd_secondhand();
    sd_shutdown();
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED) << "sd_shutdown closes the stream";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
