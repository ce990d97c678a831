// The no-sound device: its name, all fourteen slots filled, control slots
// that change nothing, voice slots that still reach the mixer's voices.
#include "sound/devices.h"
#include "sound/mixer.h"
#include "sound/slots.h"
#include "tests/sound/sound_state.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(NoSoundDevice, FillsEverySlotWithHarmlessOperations) {
    reset_sound();
    mix_rate = 12345;  // sd_init must not touch the mixer
    mix_voices[0].pan = 9;
    EXPECT_EQ(sd_ns_init(), 1);
    EXPECT_STREQ(sd_devicename, "Super Vrel NoSound Device 2.0c");
    EXPECT_STREQ(sd_errorstr, "");

    void (*control[])() = {sd_init, sd_secondhand, sd_start, sd_stop, sd_shutdown};
    for (auto op : control) {
        ASSERT_NE(op, nullptr);
        op();
    }
    EXPECT_EQ(mix_rate, 12345);
    EXPECT_EQ(mix_voices[0].pan, 9) << "sd_init reset the voices";

    EXPECT_EQ(sd_getsample, sd_mix_getsample);
    EXPECT_EQ(sd_selectchannel, sd_mix_selectchannel);
    EXPECT_EQ(sd_setsample, sd_mix_setsample);
    EXPECT_EQ(sd_setamigaperiod, sd_mix_setamigaperiod);
    EXPECT_EQ(sd_setvolume, sd_mix_setvolume);
    EXPECT_EQ(sd_setpanning, sd_mix_setpanning);
    EXPECT_EQ(sd_setoffset, sd_mix_setoffset);
    EXPECT_EQ(sd_setmainvolume, sd_mix_setmainvolume);
    EXPECT_EQ(sd_setactivechannels, sd_mix_setactivechannels);

    // The voice calls a song load and a player tick make, on the untouched voices.
    int8_t bytes[12] = {};
    EXPECT_EQ(sd_getsample(1, bytes, 10, 0, 10, 1), 1);
    sd_setactivechannels(4);
    sd_setmainvolume(64);
    sd_selectchannel(2);
    sd_setsample(1);
    sd_setvolume(64);
    sd_setpanning(200);
    sd_setamigaperiod(428);
    sd_setoffset(0);
    EXPECT_EQ(mix_voices[2].data, bytes);
    EXPECT_EQ(mix_voices[2].step, 0);
    EXPECT_NE(mix_voices[2].stepfrac, 0u) << "period conversion at the built-in rate";
}

}  // namespace
