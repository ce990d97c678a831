// The driver's start with a sound device: it hands its callback to the SDL
// device and brings the device up; an unknown sound mode touches nothing.
#include "music/driver.h"
#include "sound/devices.h"
#include "sound/dsp16_sdl.h"
#include "sound/mixer.h"
#include "sound/slots.h"
#include "tests/sound/sound_state.h"
#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Starts the driver through mzx_init with SDL audio and checks what the start leaves in the shared
// globals of driver, mixer and device. SetUp clears that state, each test picks a mode through
// mzx_soundmode before it calls mzx_init, and TearDown puts the old mode string back and shuts the
// audio subsystem down for the next test.
struct DriverInit : ::testing::Test {
    const char *mode = mzx_soundmode;
    void SetUp() override {
        reset_sound();
        sd_dsp16_reset();
    }
    void TearDown() override {
        mzx_soundmode = mode;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

TEST_F(DriverInit, SdlModesOpenTheDeviceWithTheDriversCallback) {
    struct Case {
        const char *mode;
        int mzx_mode, rate;
    };
    const Case cases[] = {{"2", 2, 44100}, {"1", 1, 22050}};
    for (const Case &c : cases) {
        reset_sound();
        mzx_soundmode = c.mode;
        // A stale count, so the zero expected below can come only from mzx_init.
        mzx_cbcount = 5;
        ASSERT_EQ(mzx_init(), 1) << c.mode << ": " << SDL_GetError();
        EXPECT_EQ(mzx_mode, c.mzx_mode);
        EXPECT_EQ(sd_dsp16_spec.callback, mix_newhand) << c.mode;
        EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED) << c.mode;
        EXPECT_EQ(mix_rate, c.rate) << c.mode << ": sd_init ran";
        EXPECT_EQ(mix_mainvolume, 64) << c.mode;
        EXPECT_EQ(mzx_cbcount, 0) << c.mode;
        mzx_stop();
    }
}

TEST_F(DriverInit, UnknownSoundModeTouchesNothing) {
    mzx_soundmode = "3";
    EXPECT_EQ(mzx_init(), 0);
    EXPECT_EQ(sd_init, nullptr);
    EXPECT_EQ(sd_dsp16_callback, nullptr);
    // A successful start leaves 64 here, so 63 shows that the volume was not set.
    EXPECT_EQ(mix_mainvolume, 63);
}

}  // namespace
