/*
 * Drives the audio callback one buffer at a time and counts the frames. render_setup must come
 * first, since it sets the byte width and clears the count.
 */
#include "tools/render.h"
#include "music/driver.h"
#include "music/loader.h"
#include "music/player.h"
#include "sound/mixer.h"
#include "util/random.h"
#include "sound/slots.h"

uint64_t render_frames_done;
static int render_width = 2;

void render_reset() {
    random_reset();
    pt_loader_reset();
    pt_reset();
    mix_reset();
    mzx_reset();
    sd_reset();
}

int render_setup(int rate) {
    render_width = rate >= 44100 ? 2 : 1;
    mzx_init_offline(rate);
    mzx_setrate(41);
    render_frames_done = 0;
    return render_width;
}

void render_buffer(uint8_t *out) {
    mix_newhand(nullptr, out, render_buffer_frames * render_width);
    // Added only after the callback returns, so a tick hook inside it still sees the frames of
    // earlier buffers.
    render_frames_done += render_buffer_frames;
}

uint64_t render_tick_frame() { return render_frames_done + (uint64_t)mix_done; }
