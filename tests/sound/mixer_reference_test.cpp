// The run-based mixing loops against a straightforward per-sample loop:
// advance, bound, read, add, one output sample at a time. Random voices with
// random positions, steps, loops and counts (including positions beyond the
// sample, steps that wrap the 32-bit position and loops that start at the
// sample's end) must give the same accumulator and the same final voice.
// Samples are allocated at exactly length + 2 bytes, so a sanitizer build
// also proves that no read leaves them.
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

void ref_advance(mix_voice *v) {
    v->pos += (uint32_t)v->step;
    uint32_t old = v->posfrac;
    v->posfrac += v->stepfrac;
    if (v->posfrac < old) v->pos += 1;
    if (v->loop) {
        if (v->pos > v->loopend) v->pos = v->loopstart + 1;
    } else if (v->pos >= v->length) {
        v->pos = 0;
        v->step = 0;
        v->stepfrac = 0;
    }
}

int32_t ref_interp(const mix_voice *v, uint32_t gain) {
    // The second byte is the next one, but never past the second guard byte
    // (only a loop starting at the very end of the sample asks for more).
    uint32_t i1 = v->pos + 1 > v->length + 1 ? v->length + 1 : v->pos + 1;
    int32_t f = (int32_t)(v->posfrac >> 26), g = (int32_t)gain;
    return ((v->data[i1] * g * f) >> 6) + ((v->data[v->pos] * g * (63 - f)) >> 6);
}

void ref_mix(mix_voice *v, int32_t *acc, int count, uint32_t lgain, uint32_t rgain, bool stereo, bool interp) {
    for (int k = 0; k < count; k++) {
        ref_advance(v);
        if (stereo) {
            acc[2 * k] += interp ? ref_interp(v, lgain) : v->data[v->pos] * (int32_t)lgain;
            acc[2 * k + 1] += interp ? ref_interp(v, rgain) : v->data[v->pos] * (int32_t)rgain;
        } else {
            acc[k] += interp ? ref_interp(v, lgain) : v->data[v->pos] * (int32_t)lgain;
        }
    }
}

struct Voice {
    std::vector<int8_t> bytes;
    mix_voice v;
};

Voice random_voice(std::mt19937 &rng) {
    auto pick = [&](uint32_t n) { return (uint32_t)(rng() % n); };
    Voice r;
    uint32_t length = 1 + pick(pick(4) == 0 ? 8 : 400);
    r.bytes.resize(length + 2);
    for (int8_t &b : r.bytes) b = (int8_t)rng();
    mix_voice &v = r.v;
    std::memset(&v, 0, sizeof v);
    v.data = r.bytes.data();
    v.length = length;
    v.loop = pick(3) != 0;
    v.loopend = pick(4) == 0 ? length : pick(length + 1);
    v.loopstart = pick(6) == 0 ? v.loopend : pick(v.loopend + 1);
    switch (pick(6)) {
        case 0:
            v.pos = 0;
            break;
        case 1:
            v.pos = length + pick(5000);
            break;  // left over from a longer sample
        case 2:
            v.pos = 0xffffffffu - pick(4);
            break;
        default:
            v.pos = pick(length);
            break;
    }
    v.posfrac = (uint32_t)rng();
    switch (pick(8)) {
        case 0:
            v.step = 0;
            v.stepfrac = 0;
            break;
        case 1:  // above the output rate, up to the longest steps of the 8.24 loops
            v.step = (int32_t)(pick(6) == 0 ? 64 + pick(64) : pick(4) + 1);
            v.stepfrac = (uint32_t)rng() & 0xffffff00u;
            break;
        case 2:
            v.step = (int32_t)(length + pick(3));
            v.stepfrac = (uint32_t)rng();
            break;
        case 3:
            v.step = -1 - (int32_t)pick(3);
            v.stepfrac = (uint32_t)rng();
            break;  // wraps back
        case 4:
            v.step = 0;
            v.stepfrac = 0x80000000u;
            break;
        default:
            v.step = 0;
            v.stepfrac = (uint32_t)rng() & 0xffffff00u;
            break;
    }
    return r;
}

// Runs body with each form of the plain loops this machine has: where they
// can gather eight bytes at once (x86-64 with AVX2), with the gathers, then
// one sample at a time as elsewhere.
template <typename Body>
void for_each_form(Body body) {
#ifdef MIX_GATHER
    const bool have = mix_gather;
    for (bool gather : {true, false}) {
        if (gather && !have) continue;
        mix_gather = gather;
        SCOPED_TRACE(gather ? "gathers" : "one sample at a time");
        body();
        if (testing::Test::HasFatalFailure()) break;
    }
    mix_gather = have;
#else
    body();
#endif
}

void RunsMatchThePerSampleLoop() {
    std::mt19937 rng(12345);
    std::vector<int32_t> got(2 * 3000), want(2 * 3000);
    for (int trial = 0; trial < 20000; trial++) {
        Voice a = random_voice(rng);
        mix_voice ref = a.v;
        bool stereo = trial % 4 >= 2, interp = trial % 2 == 1;
        int count = (int)(rng() % (trial % 50 == 0 ? 3000 : 200));
        uint32_t lgain = rng() % 2100, rgain = rng() % 2100;
        for (size_t i = 0; i < got.size(); i++) got[i] = want[i] = (int32_t)(i * 37 % 1000) - 500;

        ref_mix(&ref, want.data(), count, lgain, rgain, stereo, interp);
        if (stereo && interp)
            mix_stereo_interp(&a.v, got.data(), count, lgain, rgain);
        else if (stereo)
            mix_stereo_plain(&a.v, got.data(), count, lgain, rgain);
        else if (interp)
            mix_mono_interp(&a.v, got.data(), count, lgain);
        else
            mix_mono_plain(&a.v, got.data(), count, lgain);

        SCOPED_TRACE(testing::Message() << "trial " << trial << " length " << a.v.length << " loop " << a.v.loop << " "
                                        << a.v.loopstart << ".." << a.v.loopend << " stereo " << stereo << " interp "
                                        << interp);
        ASSERT_EQ(got, want);
        ASSERT_EQ(std::memcmp(&a.v, &ref, sizeof ref), 0) << "final voice differs";
    }
}

// The whole mono pass, which mixes the voices two at a time and lets the
// first one store instead of add: several random voices, some of them
// silent, against the per-sample loop of each voice summed and clamped.
void MonoPassMatchesThePerSampleLoops() {
    std::mt19937 rng(777);
    std::vector<int16_t> got16(3000);
    std::vector<uint8_t> got8(3000);
    for (int trial = 0; trial < 5000; trial++) {
        int voices = 1 + (int)(rng() % 7);
        std::vector<Voice> vs;
        std::vector<mix_voice> ref;
        for (int i = 0; i < voices; i++) {
            vs.push_back(random_voice(rng));
            mix_voice &v = vs.back().v;
            v.volume = rng() % 5 == 0 ? 0 : (int)(rng() % 65);
            if (rng() % 8 == 0) v.length = 0;
            v.poschanged = v.stepchanged = 1;
        }
        for (int i = 0; i < voices; i++) {
            mix_voices[i] = vs[i].v;
            ref.push_back(vs[i].v);
        }
        mix_activechannels = voices;
        mix_interpolate = 0;
        mix_mainvolume = trial % 3 == 0 ? 252 : 64;
        int count = (int)(rng() % (trial % 20 == 0 ? 3000 : 300));
        bool sixteen = trial % 2 == 0;

        std::vector<int32_t> want(count, 0);
        for (mix_voice &v : ref) {
            if (v.length == 0 || v.volume == 0) continue;
            ref_mix(&v, want.data(), count, (uint32_t)v.volume * (uint32_t)mix_mainvolume * 255u / 8064u, 0, false,
                    false);
        }
        if (sixteen)
            sd_mix_mono(got16.data(), count, 1);
        else
            sd_mix_mono(got8.data(), count, 0);

        SCOPED_TRACE(testing::Message() << "trial " << trial << " voices " << voices << " count " << count);
        for (int k = 0; k < count; k++) {
            int32_t w = want[k];
            if (sixteen) {
                ASSERT_EQ(got16[k], w < -32768 ? -32768 : w > 32767 ? 32767 : w) << "sample " << k;
            } else {
                int32_t b = w >> 9;
                ASSERT_EQ(got8[k], (b < -128 ? -128 : b > 127 ? 127 : b) + 128) << "sample " << k;
            }
        }
        for (int i = 0; i < voices; i++)
            ASSERT_EQ(std::memcmp(&mix_active[i], &ref[i], sizeof ref[i]), 0) << "voice " << i << " differs";
    }
}

TEST(MixerReference, RunsMatchThePerSampleLoop) {
    for_each_form([] { RunsMatchThePerSampleLoop(); });
}

TEST(MixerReference, MonoPassMatchesThePerSampleLoops) {
    for_each_form([] { MonoPassMatchesThePerSampleLoops(); });
}

}  // namespace
