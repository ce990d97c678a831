// The mixer through its voice operations and passes: period conversion, the
// loop and stop rules, offsets, gains, output conversion and clamping, when
// changes are heard, active channels, stereo pan and interpolation weights.
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include "sound/mixout.h"
#include "sound/slots.h"
#include "tests/sound/sound_state.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

// At this rate period 1 is exactly one byte per output sample (step 1.0).
constexpr int unit_rate = 3546836;

class Mixer : public ::testing::Test {
protected:
    // The slots are filled after the reset, so each test starts with the voice operations pointing
    // at the mixer and no channel selected.
    void SetUp() override {
        reset_sound();
        sd_mix_setfunctions();
    }
};

// Runs one mono pass in 16-bit form. Voices keep their positions between passes, so consecutive
// calls continue the same sound.
std::vector<int16_t> pass16(int count) {
    std::vector<int16_t> out((size_t)count);
    sd_mix_mono(out.data(), count, 1);
    return out;
}

// Bytes whose value names their index (index 0 reads as -1), so a 16-bit
// pass at gain 1 shows which byte each output sample read.
std::vector<int8_t> index_bytes(uint32_t length) {
    // The two bytes past the length are numbered too, so a read of a guard byte shows up as index
    // length or length + 1. Indexes must stay within 127 to fit a signed byte; the longest sample
    // here, 100 bytes, ends at 101.
    std::vector<int8_t> d = sample_bytes(length);
    d[0] = -1;
    for (uint32_t i = 1; i < length + 2; i++) d[i] = (int8_t)i;
    return d;
}

// Turns the marker -1 back into index 0. A silent output of 0 also becomes 0, so tests that must
// tell silence from byte 0 compare the raw samples instead.
std::vector<int> indices_read(const std::vector<int16_t> &out) {
    std::vector<int> r;
    for (int16_t v : out) r.push_back(v == -1 ? 0 : v);
    return r;
}

// Voice 0 on sample 1, started at offset 0 at one byte per output sample,
// with gain 1 (volume 1 at main volume 32).
void start_unit_voice(const std::vector<int8_t> &d, uint32_t length, uint32_t ls, uint32_t le, int loop) {
    // sd_mix_init clears the sample slots, so it has to come before sd_getsample. The gain is
    // volume x main volume x 255 / 8064, here 1 x 32 x 255 / 8064 = 1 after truncation, which
    // makes each output sample equal to the byte read. A voice advances before it reads, so the
    // first byte heard after offset 0 is byte 1.
    sd_mix_init(unit_rate);
    sd_getsample(1, d.data(), length, ls, le, loop);
    sd_setmainvolume(32);
    sd_selectchannel(0);
    sd_setsample(1);
    sd_setvolume(1);
    sd_setamigaperiod(1);
    sd_setoffset(0);
}

TEST_F(Mixer, SetFunctionsFillsOnlyTheVoiceSlots) {
    EXPECT_EQ(sd_setoffset, sd_mix_setoffset);
    EXPECT_EQ(sd_setactivechannels, sd_mix_setactivechannels);
    // The control slots belong to the device, so filling the voice slots must leave them null.
    void (*control[])() = {sd_init, sd_secondhand, sd_start, sd_stop, sd_shutdown};
    for (auto op : control) EXPECT_EQ(op, nullptr);
}

// The step is 3546836 / (period x rate), split into whole bytes and a 32-bit fraction. The
// fraction is cut to 24 bits: for 428 at 44100 the quotient is 0.187913..., which times 2^24 is
// 3152670 after truncation, and times 256 gives 807083520. Period 0 gives a step of 0 instead of a
// division.
TEST_F(Mixer, PeriodToStep) {
    struct Case {
        int period, rate;
        int32_t step;
        uint32_t stepfrac;
    };
    const Case cases[] = {
        {428, 44100, 0, 807083520u},
        {113, 22050, 1, 1818870528u},
        {254, 44100, 0, 1359967744u},
        {0, 44100, 0, 0u},
        {1, unit_rate, 1, 0u},
        // The same period again at another rate, and back: a step once
        // worked out is kept for its rate only.
        {428, 22050, 0, 1614167296u},
        {428, 44100, 0, 807083520u},
    };
    for (const Case &c : cases) {
        sd_mix_init(c.rate);
        sd_selectchannel(3);
        // Values that no case expects, so a step left unwritten fails, as does one stored without
        // raising stepchanged.
        mix_voices[3].step = 99;
        mix_voices[3].stepfrac = 99;
        mix_voices[3].stepchanged = 0;
        sd_setamigaperiod(c.period);
        EXPECT_EQ(mix_voices[3].step, c.step) << c.period << " at " << c.rate;
        EXPECT_EQ(mix_voices[3].stepfrac, c.stepfrac) << c.period << " at " << c.rate;
        EXPECT_EQ(mix_voices[3].stepchanged, 1);
    }
}

// The byte at the loop end is still read; only a position beyond it goes back, and then to loop
// start + 1. With the loop 10..20, byte 20 is followed by byte 11, so each round is 10 bytes long
// and byte 10 is heard only on the way in.
TEST_F(Mixer, LoopingVoiceReadsUpToLoopEndThenFromLoopStartPlusOne) {
    std::vector<int8_t> d = index_bytes(30);
    start_unit_voice(d, 30, 10, 20, 1);
    std::vector<int> expect;
    for (int i = 1; i <= 20; i++) expect.push_back(i);
    for (int round = 0; round < 3; round++)
        for (int i = 11; i <= 20; i++) expect.push_back(i);
    EXPECT_EQ(indices_read(pass16((int)expect.size())), expect);
}

// Reaching the length sets position and step to 0. Bytes 1 to 99 are heard, then byte 0 repeats
// for the other 31 of the 130 samples.
TEST_F(Mixer, VoiceWithoutLoopStopsHoldsByteZeroAndRestartsOnNewPeriod) {
    std::vector<int8_t> d = index_bytes(100);
    start_unit_voice(d, 100, 0, 0, 0);
    std::vector<int> expect;
    for (int i = 1; i <= 99; i++) expect.push_back(i);
    expect.insert(expect.end(), 31, 0);
    EXPECT_EQ(indices_read(pass16(130)), expect);
    EXPECT_EQ(mix_active[0].pos, 0u);
    EXPECT_EQ(mix_active[0].step, 0);
    EXPECT_EQ(indices_read(pass16(5)), std::vector<int>(5, 0)) << "a stopped voice stays stopped";

    sd_selectchannel(0);
    // The stop cleared the step only in mix_active. Setting the same period again marks the step
    // as changed, so the next pass takes it over and the voice runs on from position 0.
    sd_setamigaperiod(1);  // no new offset
    EXPECT_EQ(indices_read(pass16(5)), (std::vector<int>{1, 2, 3, 4, 5}));
}

// By ProTracker's rule the stopped voice is silent instead (byte 0 here is
// -1, not 0); a new period, sample or volume leaves it silent, a new
// offset starts it again.
TEST_F(Mixer, VoiceWithoutLoopFallsSilentAtItsEndByProTrackersRule) {
    std::vector<int8_t> d = index_bytes(100);
    start_unit_voice(d, 100, 0, 0, 0);
    mix_endsilent = 1;
    std::vector<int16_t> expect;
    for (int i = 1; i <= 99; i++) expect.push_back((int16_t)i);
    expect.insert(expect.end(), 31, 0);
    // Compared as raw samples, since indices_read would turn both byte 0 and silence into 0.
    EXPECT_EQ(pass16(130), expect);
    sd_selectchannel(0);
    sd_setamigaperiod(1);
    sd_setsample(1);
    sd_setvolume(2);
    EXPECT_EQ(pass16(5), std::vector<int16_t>(5, 0)) << "still silent";
    sd_setvolume(1);
    // The volume went back to 1 first, so the gain is 1 again and the output equals the bytes
    // after offset 10.
    sd_setoffset(10);
    EXPECT_EQ(pass16(3), (std::vector<int16_t>{11, 12, 13}));
    // Put back by hand so that tests which expect the held byte 0 are not affected.
    mix_endsilent = 0;
}

// The offset is checked against the loop end first and the length second. Past the loop end (20)
// looping goes off; from the length (50) on, the position is also left as it was, so the sound
// does not jump outside the sample.
TEST_F(Mixer, SetOffsetAgainstLoopEndAndLength) {
    struct Case {
        uint32_t offset;
        int loop;
        uint32_t pos;
        int poschanged;
    };
    const Case cases[] = {
        {20, 1, 20, 1},                 // at the loop end: still looping
        {21, 0, 21, 1},                 // beyond the loop end: looping off
        {49, 0, 49, 1}, {50, 0, 7, 0},  // at the length: looping off, position unchanged
        {80, 0, 7, 0},
    };
    std::vector<int8_t> d = sample_bytes(50);
    sd_getsample(2, d.data(), 50, 10, 20, 1);
    for (const Case &c : cases) {
        sd_selectchannel(1);
        sd_setsample(2);
        // Gives every case the same known position and a cleared flag, so that 7 and 0 afterwards
        // mean the second call stored nothing.
        sd_setoffset(7);
        mix_voices[1].poschanged = 0;
        sd_setoffset(c.offset);
        EXPECT_EQ(mix_voices[1].loop, c.loop) << c.offset;
        EXPECT_EQ(mix_voices[1].pos, c.pos) << c.offset;
        EXPECT_EQ(mix_voices[1].poschanged, c.poschanged) << c.offset;
        sd_setsample(2);
        EXPECT_EQ(mix_voices[1].loop, 1) << "the next sd_setsample brings looping back";
    }
}

// The bytes are all 1, so each output sample is the gain itself. The division truncates: 64 x 64 x
// 255 / 8064 = 129.5 gives 129, and 1 x 31 x 255 / 8064 = 0.98 gives 0.
TEST_F(Mixer, GainFromVolumeAndMainVolume) {
    struct Case {
        int volume, mainvolume;
        int16_t gain;
    };
    const Case cases[] = {{64, 64, 129}, {64, 252, 510}, {1, 64, 2}, {64, 63, 127}, {255, 252, 2032}, {1, 31, 0}};
    std::vector<int8_t> ones = sample_bytes(16, 1);
    sd_getsample(1, ones.data(), 16, 0, 0, 0);
    for (const Case &c : cases) {
        sd_setmainvolume(c.mainvolume);
        sd_selectchannel(0);
        sd_setsample(1);
        sd_setvolume(c.volume);
        EXPECT_EQ(pass16(3), std::vector<int16_t>(3, c.gain)) << c.volume << " x " << c.mainvolume;
    }
}

// With the cap, a voice at volume 64 has a gain of at most 64 x 252 x 255 / 8064 = 510.
TEST_F(Mixer, MainVolumeAbove252CountsAs252) {
    const int cases[][2] = {{300, 252}, {253, 252}, {252, 252}, {64, 64}, {0, 0}};
    for (const auto &c : cases) {
        sd_setmainvolume(c[0]);
        EXPECT_EQ(mix_mainvolume, c[1]) << c[0];
    }
}

// The values sit on and just beyond both ends of the 16-bit range, then at the sums four full
// voices can reach, then at the ends of the accumulator type.
TEST(MixerOutput, Out16Clamps) {
    const int32_t in[] = {0, 1, -1, 32767, 32768, -32768, -32769, 4 * 127 * 510, -4 * 128 * 510, INT32_MAX, INT32_MIN};
    const int16_t expect[] = {0, 1, -1, 32767, 32767, -32768, -32768, 32767, -32768, 32767, -32768};
    int16_t out[std::size(in)];
    mix_out16(out, in, (int)std::size(in));
    for (size_t i = 0; i < std::size(in); i++) EXPECT_EQ(out[i], expect[i]) << in[i];
}

// The shift rounds downwards, so -1 becomes -1 and is stored as 127, while 511 becomes 0 and is
// stored as 128. The clamp to -128..127 comes before 128 is added: 65536 >> 9 = 128 is cut to 127
// and stored as 255 rather than wrapping to 0.
TEST(MixerOutput, Out8ShiftsByNineAndClamps) {
    const int32_t in[] = {0, -1, -65536, -65537, 65535, 65536, 511, 512, -512, -513, INT32_MIN};
    const uint8_t expect[] = {128, 127, 0, 0, 255, 255, 128, 129, 127, 126, 0};
    uint8_t out[std::size(in)];
    mix_out8(out, in, (int)std::size(in));
    for (size_t i = 0; i < std::size(in); i++) EXPECT_EQ(out[i], expect[i]) << in[i];
}

// The count is in left and right pairs, so 2 covers all four values. In 8 bits 40000 >> 9 = 78 is
// stored as 206, and -40000 >> 9 = -79 as 49.
TEST(MixerOutput, StereoFormsConvertBothChannels) {
    const int32_t in[] = {40000, -40000, 0, -1};
    int16_t o16[4];
    uint8_t o8[4];
    mix_out16_stereo(o16, in, 2);
    mix_out8_stereo(o8, in, 2);
    EXPECT_EQ(std::vector<int16_t>(o16, o16 + 4), (std::vector<int16_t>{32767, -32768, 0, -1}));
    EXPECT_EQ(std::vector<uint8_t>(o8, o8 + 4), (std::vector<uint8_t>{206, 49, 128, 127}));
}

// Four voices at full gain (510) on the 8 bytes of d as sample 1, looping
// over all of them, at the period.
void start_loud_voices(const std::vector<int8_t> &d, int period) {
    sd_getsample(1, d.data(), 8, 0, 8, 1);
    sd_setmainvolume(252);
    for (int ch = 0; ch < 4; ch++) {
        sd_selectchannel(ch);
        sd_setsample(1);
        sd_setvolume(64);
        sd_setamigaperiod(period);
        sd_setoffset(0);
    }
}

TEST_F(Mixer, FourLoudVoicesClampInsteadOfWrapping) {
    const int8_t values[] = {127, -128};
    const int16_t clamped[] = {32767, -32768};
    const uint8_t clamped8[] = {255, 0};  // 4 x 127 x 510 >> 9 = 506 -> 127; 4 x -128 x 510 >> 9 = -510 -> -128
    for (int v = 0; v < 2; v++) {
        std::vector<int8_t> d = sample_bytes(8, values[v]);
        start_loud_voices(d, 400);
        EXPECT_EQ(pass16(16), std::vector<int16_t>(16, clamped[v]));
        std::vector<uint8_t> o8(16);
        sd_mix_mono(o8.data(), 16, 0);
        EXPECT_EQ(o8, std::vector<uint8_t>(16, clamped8[v]));
        // One voice alone: 127 x 510 = 64770 >> 9 = 126, stored as 254; -128 x 510 >> 9 = -128 -> 0.
        sd_setactivechannels(1);
        sd_mix_mono(o8.data(), 1, 0);
        EXPECT_EQ(o8[0], v == 0 ? 254 : 0);
        // start_loud_voices does not set the number of active channels, so it must be back at 4
        // before the next value is tried.
        sd_setactivechannels(4);
    }
}

// A pass whose gains times the largest bytes its samples hold cannot leave
// the 16-bit range writes its sums unclipped; the result must be the
// clamped one all the same, also where the largest byte is the one just past
// the sample that a loop ending at its length reads.
TEST_F(Mixer, QuietSamplesAreWrittenAsTheClampWouldWriteThem) {
    struct Case {
        int8_t level, guard;
        int16_t first, at_loop_end;  // 4 voices x gain 510 x the byte, clamped
    };
    const Case cases[] = {
        {16, 0, 32640, 0},        // 4 x 510 x 16 fits: no clipping needed
        {-16, 0, -32640, 0},      //
        {17, 0, 32767, 0},        // 34680 does not
        {16, 127, 32640, 32767},  // the guard byte read at the loop's end does not
    };
    for (const Case &c : cases) {
        reset_sound();
        sd_mix_setfunctions();
        // At the unit rate with period 1 each output sample moves one whole byte, so eight samples
        // read bytes 1 to 8 and the last of them is the guard byte.
        sd_mix_init(unit_rate);
        std::vector<int8_t> d = sample_bytes(8, c.level);
        d[8] = c.guard;
        start_loud_voices(d, 1);
        const std::vector<int16_t> out = pass16(8);  // bytes 1 to 8
        EXPECT_EQ(out[0], c.first) << int{c.level} << " " << int{c.guard};
        EXPECT_EQ(out[6], c.first) << int{c.level} << " " << int{c.guard};
        EXPECT_EQ(out[7], c.at_loop_end) << int{c.level} << " " << int{c.guard};
    }
}

// Voice operations write to mix_voices only; a pass mixes from mix_active and takes the marked
// changes over when it starts. Each case plays 8 samples, makes one change and looks at the next
// 4.
TEST_F(Mixer, ChangesAreHeardFromTheFirstSampleOfTheNextPass) {
    struct Case {
        const char *what;
        void (*change)();
        std::vector<int16_t> next;
    };
    const Case cases[] = {
        {"volume", [] { sd_setvolume(2); }, {18, 20, 22, 24}},    // gain 2 from byte 9
        {"period", [] { sd_setamigaperiod(2); }, {8, 9, 9, 10}},  // half a byte per sample
        {"offset", [] { sd_setoffset(50); }, {51, 52, 53, 54}},
        {"sample", [] { sd_setsample(3); }, {-9, -10, -11, -12}},
    };
    std::vector<int8_t> d = index_bytes(100), neg = sample_bytes(100);
    for (uint32_t i = 0; i < 102; i++) neg[i] = (int8_t)-i;
    for (const Case &c : cases) {
        start_unit_voice(d, 100, 1, 99, 1);
        // Stored after start_unit_voice, whose sd_mix_init would otherwise clear this slot again.
        sd_getsample(3, neg.data(), 100, 1, 99, 1);
        EXPECT_EQ(pass16(8), (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8})) << c.what;
        // A byte copy of the voice being mixed, taken before the change, so any write to it shows
        // in the comparison below.
        mix_voice before = mix_active[0];
        sd_selectchannel(0);
        c.change();
        EXPECT_EQ(std::memcmp(&before, &mix_active[0], sizeof before), 0)
            << c.what << ": a voice operation touched the voice being mixed";
        EXPECT_EQ(pass16(4), c.next) << c.what;
    }
}

TEST_F(Mixer, VoicesAtOrAboveActiveChannelsAreStoredButNotHeard) {
    std::vector<int8_t> d = sample_bytes(32, 10);
    sd_getsample(1, d.data(), 32, 0, 32, 1);
    sd_setmainvolume(64);
    // Four channels are active at this point, so voice 4 is the first one outside the pass.
    sd_selectchannel(4);
    sd_setsample(1);
    sd_setvolume(64);
    sd_setamigaperiod(428);
    sd_setoffset(0);
    EXPECT_EQ(pass16(8), std::vector<int16_t>(8, 0));
    EXPECT_EQ(mix_active[4].data, nullptr) << "voice 4 was taken over";
    EXPECT_EQ(mix_voices[4].volume, 64);
    sd_setactivechannels(5);
    // The settings stored earlier are taken over once the voice becomes active: byte 10 x gain 129
    // = 1290.
    EXPECT_EQ(pass16(8), std::vector<int16_t>(8, 1290));
}

// The left gain uses 255 - pan and the right gain uses pan in place of the 255 of the mono gain,
// each truncated on its own. Pan 127 gives 4096 x 128 / 8064 = 65 on the left and 4096 x 127 /
// 8064 = 64 on the right.
TEST_F(Mixer, StereoGainsFollowPan) {
    struct Case {
        int pan;
        int16_t left, right;
    };
    const Case cases[] = {{0, 129, 0}, {127, 65, 64}, {255, 0, 129}, {64, 97, 32}};
    std::vector<int8_t> ones = sample_bytes(16, 1);
    sd_getsample(1, ones.data(), 16, 0, 0, 0);
    sd_setmainvolume(64);
    for (const Case &c : cases) {
        sd_selectchannel(0);
        sd_setsample(1);
        sd_setvolume(64);
        sd_setpanning(c.pan);
        int16_t out[6];
        sd_mix_stereo(out, 3, 1);
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(out[2 * k], c.left) << "pan " << c.pan;
            EXPECT_EQ(out[2 * k + 1], c.right) << "pan " << c.pan;
        }
    }
    sd_setpanning(127);
    EXPECT_EQ(pass16(2), std::vector<int16_t>(2, 129)) << "the mono pass ignores pan";
}

// The result is (b1 x gain x f >> 6) + (b0 x gain x (63 - f) >> 6), where f is the top six bits of
// the position's fraction. For bytes of -1 at gain 1 and f = 1 the products -1 and -62 each shift
// to -1, which adds up to -2.
TEST(MixerInterp, WeightsAddUpTo63AndEachProductIsShiftedFirst) {
    struct Case {
        int8_t b0, b1;
        uint32_t gain, f;
        int32_t expect;
    };
    const Case cases[] = {
        {64, 64, 64, 0, 4032},  // 63, not 64, parts of the byte
        {64, 64, 64, 32, 4032},
        {64, 64, 64, 63, 4032},
        {0, 64, 64, 63, 4032},  // f = 63 still gives the next byte only 63/64
        {64, 0, 64, 63, 0},
        {-1, -1, 1, 1, -2},  // shifting the sum instead would give -1
        {100, -100, 129, 40, 4635 - 8063},
    };
    for (const Case &c : cases) {
        std::vector<int8_t> d = sample_bytes(10);
        d[3] = c.b0;
        d[4] = c.b1;
        // Zero-filled, so the step is 0 and both output samples are worked out at the same
        // position.
        mix_voice v{};
        v.data = d.data();
        v.length = 10;
        v.pos = 3;
        v.posfrac = c.f << 26 | 0x3ffffffu;  // bits below the top six do not count
        // The loops add to the accumulator, so it has to start at zero for the sum to be this
        // voice alone.
        int32_t acc[2] = {0, 0};
        mix_mono_interp(&v, acc, 2, c.gain);
        EXPECT_EQ(acc[0], c.expect) << int(c.b0) << "," << int(c.b1) << " f " << c.f;
        EXPECT_EQ(acc[1], c.expect);

        int32_t st[2] = {0, 0};
        v.pos = 3;
        mix_stereo_interp(&v, st, 1, c.gain, 2 * c.gain);
        EXPECT_EQ(st[0], c.expect);
    }
}

TEST_F(Mixer, InitResetsVoicesAndSlotsButKeepsSettings) {
    std::vector<int8_t> d = sample_bytes(20, 5);
    sd_getsample(7, d.data(), 20, 2, 10, 1);
    sd_setmainvolume(100);
    sd_setactivechannels(9);
    mix_interpolate = 1;
    sd_selectchannel(6);
    sd_setsample(7);
    sd_setvolume(40);
    sd_setpanning(3);
    sd_setoffset(4);
    // Clears the flags and copies the voice into mix_active, so that both tables differ from the
    // reset state and the checks below cannot pass by chance.
    mix_voices[6].poschanged = 0;
    mix_voices[6].stepchanged = 0;
    mix_active[6] = mix_voices[6];

    sd_mix_init(22050);
    EXPECT_EQ(mix_rate, 22050);
    EXPECT_EQ(mix_mainvolume, 100);
    EXPECT_EQ(mix_activechannels, 9);
    EXPECT_EQ(mix_interpolate, 1);
    // The selected channel survives, so voice operations keep working after a change of rate
    // without a new sd_selectchannel.
    EXPECT_EQ(mix_curvoice, &mix_voices[6]);
    EXPECT_EQ(mix_samples[7].data, nullptr);
    EXPECT_EQ(mix_samples[7].length, 0u);
    EXPECT_EQ(mix_samples[7].loop, 0);
    for (const mix_voice *v : {&mix_voices[6], &mix_active[6]}) {
        EXPECT_EQ(v->data, nullptr);
        EXPECT_EQ(v->volume, 0);
        EXPECT_EQ(v->pos, 0u);
        EXPECT_EQ(v->loop, 0);
        EXPECT_EQ(v->pan, 127);
        // Both flags are raised so that the first pass after the reset takes over position and
        // step.
        EXPECT_EQ(v->poschanged, 1);
        EXPECT_EQ(v->stepchanged, 1);
    }
}

// A voice with volume 0 or an empty sample is skipped by the pass, which leaves its position
// alone. A gain that merely truncates to 0 does not count as silent.
TEST_F(Mixer, SilentVoicesDoNotAdvance) {
    std::vector<int8_t> d = index_bytes(100);
    start_unit_voice(d, 100, 1, 99, 1);
    EXPECT_EQ(indices_read(pass16(3)), (std::vector<int>{1, 2, 3}));
    sd_selectchannel(0);
    sd_setvolume(0);
    EXPECT_EQ(pass16(10), std::vector<int16_t>(10, 0));
    EXPECT_EQ(mix_active[0].pos, 3u) << "volume 0 froze the voice";
    sd_setvolume(1);
    EXPECT_EQ(indices_read(pass16(3)), (std::vector<int>{4, 5, 6})) << "resumes where it was";

    sd_setsample(20);  // an empty slot: length 0
    EXPECT_EQ(pass16(10), std::vector<int16_t>(10, 0));
    EXPECT_EQ(mix_active[0].pos, 6u);

    sd_setsample(1);
    sd_setmainvolume(31);  // gain 1 x 31 x 255 / 8064 = 0, but the volume is not 0
    EXPECT_EQ(pass16(10), std::vector<int16_t>(10, 0));
    // The voice was at 6 and moved 10 bytes at one byte per sample, although nothing was heard.
    EXPECT_EQ(mix_active[0].pos, 16u) << "a voice at gain 0 still advances";
}

// A pass longer than mix_accumsize has to be mixed in several parts, with position and fraction
// carried over. Period 3 moves a third of a byte per sample, so a fraction lost at a boundary
// would shift the later output.
TEST_F(Mixer, PassLongerThanTheAccumulatorMatchesPieces) {
    std::vector<int8_t> d = index_bytes(100);
    const int count = mix_accumsize + 5000;
    start_unit_voice(d, 100, 20, 90, 1);
    sd_setamigaperiod(3);
    std::vector<int16_t> whole = pass16(count);
    // Starting over with the same settings puts the voice back at offset 0, so both runs begin in
    // the same state.
    start_unit_voice(d, 100, 20, 90, 1);
    sd_setamigaperiod(3);
    std::vector<int16_t> pieces = pass16(7000);
    for (int done = 7000; done < count; done += 7000) {
        std::vector<int16_t> more = pass16(std::min(7000, count - done));
        pieces.insert(pieces.end(), more.begin(), more.end());
    }
    EXPECT_EQ(whole, pieces);

    std::vector<int16_t> stereo(2 * (size_t)count), left;
    start_unit_voice(d, 100, 20, 90, 1);
    sd_setamigaperiod(3);
    sd_setpanning(255);
    sd_setvolume(2);  // right gain 2 x 255 x 32 / 8064 = 2
    sd_mix_stereo(stereo.data(), count, 1);
    // Takes the right channel, the odd entries. Pan 255 gives it the full gain of 2, so halving
    // restores the mono output at gain 1 without a remainder.
    for (int k = 0; k < count; k++) left.push_back(stereo[2 * (size_t)k + 1] / 2);
    EXPECT_EQ(left, whole);
}

TEST_F(Mixer, LoopsOutsideTheSampleArePulledIn) {
    struct Case {
        uint32_t length, ls, le;
        uint32_t want_ls, want_le;
    };
    // The loop end is cut to the length first, then the loop start to that end. 60..70 in 50 bytes
    // becomes 50..50, and 30..20 becomes 20..20.
    const Case cases[] = {{50, 10, 20, 10, 20}, {50, 10, 60, 10, 50}, {50, 60, 70, 50, 50}, {50, 30, 20, 20, 20}};
    std::vector<int8_t> d = sample_bytes(50);
    for (const Case &c : cases) {
        EXPECT_EQ(sd_getsample(4, d.data(), c.length, c.ls, c.le, 1), 1);
        EXPECT_EQ(mix_samples[4].loopstart, c.want_ls) << c.ls << ".." << c.le;
        EXPECT_EQ(mix_samples[4].loopend, c.want_le) << c.ls << ".." << c.le;
    }
}

TEST_F(Mixer, OutOfRangeNumbersAndCallsBeforeSelectionAreIgnored) {
    std::vector<int8_t> d = sample_bytes(8, 1);
    EXPECT_EQ(sd_getsample(32, d.data(), 8, 0, 0, 0), 0);
    EXPECT_EQ(sd_getsample(-1, d.data(), 8, 0, 0, 0), 0);
    // No channel is selected after the reset, so these calls have no voice to write to and must
    // return without effect.
    sd_setvolume(64);
    sd_setoffset(1);
    sd_setamigaperiod(428);
    sd_setsample(1);
    sd_setpanning(1);
    EXPECT_EQ(mix_curvoice, nullptr);
    // Channels run from 0 to 31. A number outside that range leaves the selection as it was, here
    // still null.
    sd_selectchannel(32);
    EXPECT_EQ(mix_curvoice, nullptr);
    sd_selectchannel(31);
    sd_setsample(32);
    EXPECT_EQ(mix_voices[31].sample, 0);
    sd_setactivechannels(40);
    EXPECT_EQ(mix_activechannels, 40) << "stored unchanged";
    EXPECT_EQ(pass16(4), std::vector<int16_t>(4, 0)) << "and the pass keeps to 32 voices";
}

}  // namespace

TEST(MixerReset, GivesBackTheStartUpState) {
    reset_sound(22050);
    sd_mix_setfunctions();
    sd_setmainvolume(200);
    sd_setactivechannels(9);
    mix_interpolate = 1;
    sd_selectchannel(3);
    sd_setvolume(40);
    // One pass is run so that mix_active holds taken-over values as well and the reset has
    // something to clear in both tables.
    int16_t out[16];
    sd_mix_mono(out, 16, 1);
    mix_reset();
    EXPECT_EQ(mix_rate, 44100);
    EXPECT_EQ(mix_mainvolume, 63);
    EXPECT_EQ(mix_activechannels, 4);
    EXPECT_EQ(mix_interpolate, 0);
    EXPECT_EQ(mix_curvoice, nullptr);
    // A voice reset by sd_mix_init has pan 127 and both change flags raised, so comparing with all
    // zeros tells the start-up state from that one.
    const mix_voice zero{};
    for (const mix_voice *table : {mix_voices, mix_active})
        for (int i = 0; i < mix_maxvoices; i++)
            EXPECT_EQ(std::memcmp(&table[i], &zero, sizeof zero), 0) << i << ": zero-filled, not the reset state";
    for (const mix_sample &s : mix_samples) EXPECT_EQ(s.data, nullptr);
}
