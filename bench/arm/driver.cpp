// What the show costs on its target, counted instruction by instruction
// under qemu (bench/arm/count.sh), and on the host the same work for the
// cache model (valgrind). Each measured piece lies between count_begin()
// and count_end_as(LABEL):
//
//   orvalis-armbench [-q] frames N  N worst-case frames: effect_pipeline and
//                                   the blit ("frame"), at ticks 1000, 1002,
//                                   ... after an uncounted one at tick 998
//   orvalis-armbench [-q] steps N   the same frames one step of the
//                                   pipeline's table at a time ("tunnel",
//                                   with the video added as it draws,
//                                   "text", "blur", "post": feedback, blox,
//                                   dust and film in bands), then "blit"
//   orvalis-armbench audio          mixer passes of 4 voices x 1075 samples
//                                   ("mix4"), then one pass of the song:
//                                   every player tick ("pt_play") and every
//                                   2048-frame buffer of the live audio
//                                   callback ("mix_newhand")
//
// After each frame both frame modes print "check TICK HASH" of the two
// frame buffers and the screen: the same lines from both modes prove that
// the steps are the pipeline's. -q leaves the hashes out, for the cache
// model, which sees every access of the run. Each run starts from the same
// state, so two runs of a mode count alike.
#include "assets/assets.h"
#include "bench/arm/count.h"
#include "bench/mixer_setup.h"
#include "bench/worst_frame.h"
#include "demo/blit.h"
#include "demo/frame.h"
#include "demo/startup.h"
#include "demo/pipeline.h"
#include "demo/timeline.h"
#include "music/driver.h"
#include "music/loader.h"
#include "music/player.h"
#include "tools/render.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t screen_pitch = screen_width * 2;
uint8_t screen[screen_pitch * screen_height];
bool quiet;

// Counts of the audio mode: 20 mixer passes, then the song from its start
// until its position goes back (its end), which takes about 3,900 callback
// buffers. The song's texture changes from sparse to full and back, so a
// stretch of it would say little of the whole: every tick and buffer counts.
constexpr int mixer_passes = 20;
// Caps for a song that never comes back (one that stops on F00 holds its
// position): about 4 minutes.
constexpr int song_most_ticks = 10000;
constexpr int song_most_buffers = 5200;

uint32_t fnv1a(uint32_t h, const uint8_t *p, int32_t n) {
    for (int32_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}

void print_check(int32_t tick) {
    if (quiet) return;
    uint32_t h = 2166136261u;
    h = fnv1a(h, buf, frame_bytes);
    h = fnv1a(h, buf2, frame_bytes);
    h = fnv1a(h, screen, (int32_t)sizeof screen);
    std::printf("check %d %08x\n", tick, h);
}

// The tables, and one frame before the counted ones that does what only the
// show's first frames do (the video player's bit table, the feedback
// filter's first call).
void frame_setup() {
    build_effect_tables();
    init_palette_rgb565(1, 0);
    timeline_reset();
    frame_settings = worst_frame_settings;
    effect_pipeline(worst_frame_first_tick - 2);
    blit_frame(curbuf, screen, screen_pitch);
    curbuf = buf;
}

void run_frames(int32_t frames) {
    frame_setup();
    for (int32_t i = 0; i < frames; i++) {
        const int32_t tick = worst_frame_first_tick + 2 * i;
        frame_settings = worst_frame_settings;
        count_begin();
        effect_pipeline(tick);
        blit_frame(curbuf, screen, screen_pitch);
        count_end_as("frame");
        curbuf = buf;
        print_check(tick);
    }
}

// The frames again, pipeline_steps one at a time, then the blit. Kept a
// function of its own, so that the cache model's call graph shows each
// step's cost as a call from here.
[[gnu::noinline]] void run_steps(int32_t frames) {
    frame_setup();
    for (int32_t i = 0; i < frames; i++) {
        const int32_t tick = worst_frame_first_tick + 2 * i;
        frame_settings = worst_frame_settings;
        for (const pipeline_step &s : pipeline_steps) {
            count_begin();
            s.draw(tick);
            count_end_as(s.name);
        }
        count_begin();
        blit_frame(curbuf, screen, screen_pitch);
        count_end_as("blit");
        curbuf = buf;
        print_check(tick);
    }
}

// The song as a file reader would hand it over (the loader converts it in
// place, so each use takes a fresh copy).
std::vector<uint8_t> song;

void run_audio() {
    static int16_t out[tick_samples];
    mixer_setup(4, 0);
    for (int i = 0; i < mixer_passes; i++) {
        count_begin();
        sd_mix_mono(out, tick_samples, 1);
        count_end_as("mix4");
    }

    song = pt_guardedcopy(formula3, formula3_size);
    sd_mix_setfunctions();
    sd_mix_init(44100);
    if (!pt_takemod(song.data())) {
        std::fprintf(stderr, "orvalis-armbench: the embedded song does not load: %s\n", pt_errorstr);
        std::exit(1);
    }
    pt_init();
    for (int32_t i = 0, last = INT32_MIN, pos = pt_songpos * 100 + pt_rowcount; i < song_most_ticks && pos >= last;
         i++, last = pos, pos = pt_songpos * 100 + pt_rowcount) {
        count_begin();
        pt_play();
        count_end_as("pt_play");
    }

    static uint8_t stream[render_buffer_frames * 2];
    song = pt_guardedcopy(formula3, formula3_size);
    render_setup(44100);
    mzx_get(song.data());
    for (int32_t i = 0, last = INT32_MIN; i < song_most_buffers && mzx_position() >= last; i++) {
        last = mzx_position();
        count_begin();
        mix_newhand(nullptr, stream, (int)sizeof stream);
        count_end_as("mix_newhand");
    }
}

int usage() {
    std::fprintf(stderr, "usage: orvalis-armbench [-q] frames N | [-q] steps N | audio\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "-q") == 0) {
        quiet = true;
        argc--;
        argv++;
    }
    if (argc == 2 && std::strcmp(argv[1], "audio") == 0) {
        run_audio();
        return 0;
    }
    if (argc != 3 || (std::strcmp(argv[1], "frames") != 0 && std::strcmp(argv[1], "steps") != 0)) return usage();
    char *end;
    const long n = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || n < 0 || n > 100000) {
        std::fprintf(stderr, "orvalis-armbench: bad frame count \"%s\" (0 to 100000)\n", argv[2]);
        return 2;
    }
    if (std::strcmp(argv[1], "frames") == 0)
        run_frames((int32_t)n);
    else
        run_steps((int32_t)n);
    return 0;
}
