// libFuzzer target for module files from outside: the checking step and the
// loader on a copy of the input followed by its zero guard bytes, then the
// player and the mixer through the live audio callback (mix_newhand) on what
// loaded. Any read outside the copy, undefined behaviour or a checked image
// that the loader refuses is a finding.
//
// Byte 0 (the first byte of the song title, which nothing reads) picks the
// variants: bit 0 renders at 22050 Hz 8-bit instead of 44100 Hz 16-bit;
// bit 1 also runs the interpolating loops and the stereo pass; bit 2 plays
// by ProTracker's rules (the player's setting and the mixer's silent ends).
#include "music/driver.h"
#include "music/loader.h"
#include "music/modcheck.h"
#include "music/player.h"
#include "sound/mixer.h"
#include "sound/mixpass.h"
#include "tools/render.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

constexpr size_t fuzz_max_bytes = 4u << 20;
// The show's cadence for a few buffers, then a fast tick rate (10 frames
// per tick at 44100 Hz) so that every input gets thousands of ticks, each
// followed by its mixing pass, for little mixing work.
constexpr int fuzz_show_buffers = 8;
constexpr int fuzz_fast_frames = 10;
constexpr int fuzz_fast_buffers = 15;

static uint8_t fuzz_out[render_buffer_frames * 2];
static int16_t fuzz_stereo[2 * 1075];

static void fuzz_mix_variants() {
    mix_interpolate = 1;
    for (int k = 0; k < 16; k++) {
        mzx_tick();
        sd_mix_mono(fuzz_out, 1075, k & 1);
        sd_mix_stereo(fuzz_stereo, 1075, 1);
        sd_mix_stereo(fuzz_stereo, 1075 / 2, 0);
    }
    mix_interpolate = 0;
    for (int k = 0; k < 8; k++) {
        mzx_tick();
        sd_mix_stereo(fuzz_stereo, 1075, k & 1);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > fuzz_max_bytes) return 0;
    // Exactly the bytes a file reader hands over: the image, then the guard,
    // in a block of just that size, so that a read past it is a finding.
    std::vector<uint8_t> image = pt_guardedcopy(data, (uint32_t)size);
    int options = size > 0 ? data[0] : 0;

    // The same start on every input: state that pt_init leaves alone too.
    render_reset();
    int width = render_setup(options & 1 ? 22050 : 44100);
    pt_protracker = (options & 4) != 0;
    mix_endsilent = pt_protracker;

    if (!pt_checkmod(image.data(), (uint32_t)size)) return 0;
    if (!mzx_get(image.data())) {
        // The check passed what the loader then refused.
        std::abort();
    }
    // The sync matcher reads the current row's cells, as the show would ask.
    static const mzx_sync any = {0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 1, 0, -1, 0, -1};
    for (int b = 0; b < fuzz_show_buffers; b++) {
        render_buffer(fuzz_out);
        if (!mzx_syncmatch(&any) && pt_channels > 0) std::abort();
    }
    mzx_setrate((width == 2 ? 44100 : 22050) / fuzz_fast_frames);
    for (int b = 0; b < fuzz_fast_buffers; b++) render_buffer(fuzz_out);
    if (options & 2) fuzz_mix_variants();
    return 0;
}
