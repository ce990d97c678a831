#include "music/driver.h"
#include "music/loader.h"
#include "music/player.h"
#include "sound/devices.h"
#include "sound/mixpass.h"
#include "sound/slots.h"
#include <algorithm>

int mzx_mode;
const char *mzx_soundmode = "2";
int mzx_rate;
int mzx_tickms;
uint32_t mzx_starttime;
int mix_done;
int mix_remainder;
int32_t mzx_trigcount[32] = {
    999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999,
    999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999,
    999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999,
};
int mzx_nexthandle = 1;
int mzx_cbcount;
void (*callbacks[mzx_maxcallbacks])();
int cbhandles[mzx_maxcallbacks];
void (*mzx_tickhook)();

// The position as the main thread sees it: written once after every tick
// (and by mzx_get), so a reader never gets a half-updated order/row pair.
static std::atomic<int32_t> mzx_published_position{0};

static void publish_position() {
    mzx_published_position.store(pt_songpos * 100 + pt_rowcount, std::memory_order_release);
}

int mzx_get(uint8_t *image) {
    pt_rowcount = 0;
    pt_songpos = 0;
    int ok = pt_takemod(image);
    if (ok) pt_init();
    publish_position();
    return ok;
}

int32_t mzx_position() { return mzx_published_position.load(std::memory_order_acquire); }

void mzx_updatetriggers() {
    if (pt_vbcount == 0 && pt_lineptr) {
        for (int ch = 0; ch < pt_channels; ch++) {
            const uint8_t *cell = pt_lineptr + ch * 4;
            int s = cell[0], n = cell[1], e = cell[2];
            // Sample numbers above 31 have no counter.
            if (n < 84 && e != 3 && e != 5 && s < 32) mzx_trigcount[s] = -1;
        }
    }
    for (int i = 0; i < 32; i++) mzx_trigcount[i]++;
}

void mzx_tick() {
    pt_play();
    mzx_updatetriggers();
    publish_position();
    if (mzx_tickhook) mzx_tickhook();
}

void mzx_setrate(int rate) {
    mzx_rate = rate;
    mzx_tickms = 1000 / rate;
}

// The silent mode's count: ticks run since silent_base. The base moves on a
// whole second at a time, taking mzx_rate ticks with it, which keeps the
// count exact and small however long the show runs.
static int silent_running;
static uint32_t silent_base;
static uint32_t silent_ticks;

void mzx_startclock(int rate, uint32_t now) {
    mzx_setrate(rate);
    mzx_starttime = now;
    silent_running = 0;
}

void mzx_catchup(uint32_t now) {
    if (mzx_mode != 0) return;
    // The count starts at the first call, as the song starts with the first
    // audio callback: a timer thread slow to come up must not make the song
    // jump ahead of the picture, which starts with the song.
    if (!silent_running) {
        silent_running = 1;
        silent_base = now;
        silent_ticks = 0;
    }
    uint32_t elapsed = now - silent_base;
    uint64_t due = (uint64_t)elapsed * (uint32_t)mzx_rate / 1000;
    for (; silent_ticks < due; silent_ticks++) mzx_tick();
    uint32_t seconds = elapsed / 1000;
    silent_base += seconds * 1000;
    silent_ticks -= seconds * (uint32_t)mzx_rate;
}

void mix_newhand(void *, uint8_t *stream, int len) {
    int frames, T, sixteen, width;
    if (mzx_mode == 1) {
        frames = len;
        T = 22050 / mzx_rate;
        sixteen = 0;
        width = 1;
    } else if (mzx_mode == 2) {
        frames = len / 2;
        T = 44100 / mzx_rate;
        sixteen = 1;
        width = 2;
    } else {
        return;
    }
    mix_done = 0;
    if (mix_remainder != 0) {
        sd_mix_mono(stream, mix_remainder, sixteen);
        mix_done = mix_remainder;
    }
    while (mix_done + T <= frames) {
        mzx_tick();
        sd_mix_mono(stream + mix_done * width, T, sixteen);
        mix_done += T;
    }
    int r = frames - mix_done;
    mzx_tick();
    sd_mix_mono(stream + mix_done * width, r, sixteen);
    mix_remainder = T - r;
}

int mzx_addcallback(void (*function)()) {
    if (mzx_cbcount >= mzx_maxcallbacks) return 0;
    callbacks[mzx_cbcount] = function;
    cbhandles[mzx_cbcount] = mzx_nexthandle;
    mzx_cbcount++;
    return mzx_nexthandle++;
}

int mzx_inrange(int32_t value, int32_t low, int32_t high) {
    if (high < 0) return 1;
    return low <= value && value <= high ? 1 : 0;
}

int mzx_syncmatch(const mzx_sync *c) {
    if (!pt_lineptr) return 0;
    for (int ch = 0; ch < pt_channels; ch++) {
        const uint8_t *cell = pt_lineptr + ch * 4;
        if (mzx_inrange(ch, c->channel_lo, c->channel_hi) &&
            mzx_inrange(pt_cursample[ch], c->sample_lo, c->sample_hi) &&
            mzx_inrange(cell[2], c->effect_lo, c->effect_hi) && mzx_inrange(cell[3], c->param_lo, c->param_hi) &&
            mzx_inrange(pt_songpos, c->order_lo, c->order_hi) &&
            mzx_inrange((int32_t)((uint32_t)pt_rowcount % (uint32_t)c->row_modulus), c->row_lo, c->row_hi) &&
            mzx_inrange(pt_vbcount, c->tick_lo, c->tick_hi))
            return 1;
    }
    return 0;
}

void mzx_volume(double fraction) { sd_setmainvolume((int)(fraction * 63.0)); }

void mzx_reset() {
    mzx_mode = 0;
    mzx_soundmode = "2";
    mzx_rate = mzx_tickms = 0;
    mzx_starttime = 0;
    mix_done = mix_remainder = 0;
    std::fill_n(mzx_trigcount, 32, 999999);
    mzx_nexthandle = 1;
    mzx_cbcount = 0;
    std::fill_n(callbacks, mzx_maxcallbacks, nullptr);
    std::fill_n(cbhandles, mzx_maxcallbacks, 0);
    mzx_published_position.store(0, std::memory_order_release);
    mzx_tickhook = nullptr;
    silent_running = 0;
    silent_base = silent_ticks = 0;
}

void mzx_bringup() {
    mzx_cbcount = 0;
    sd_init();
    sd_setmainvolume(64);
    sd_start();
}

int mzx_init_silent() {
    mzx_mode = 0;
    sd_ns_init();
    mzx_bringup();
    return 1;
}

int mzx_init_offline(int rate) {
    mzx_mode = rate >= 44100 ? 2 : 1;
    sd_offline_init(rate);
    mzx_bringup();
    mix_done = mix_remainder = 0;
    return 1;
}
