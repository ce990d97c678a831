// Test fixture for the player: builds a module, loads it through the
// recording device and plays ticks.
#pragma once
#include "music/loader.h"
#include "music/player.h"
#include "tests/support/modbuilder.h"
#include "tests/support/recorder.h"
#include <string>
#include <vector>

// The loaded image lives until the next load (the player points into it).
inline std::vector<uint8_t> &fix_image() {
    static std::vector<uint8_t> img;
    return img;
}

// Loads and resets the player; state that pt_init leaves alone (default
// pans, glissando, pans, the ProTracker setting) is reset too so that tests
// stay independent.
inline int fix_load(const mb_module &m) {
    rec_install();
    std::vector<uint8_t> built = mb_build(m);
    fix_image() = pt_guardedcopy(built.data(), (uint32_t)built.size());
    pt_loader_reset();
    pt_reset();
    int ok = pt_takemod(fix_image().data());
    if (ok) pt_init();
    rec_take();
    return ok;
}

// One tick: the calls made for one voice, or all calls when voice is -1.
inline std::string fix_tick(int voice = 0) {
    pt_play();
    return voice < 0 ? rec_take() : rec_take(voice);
}

// A one-pattern, one-channel-used module with sample 1 (16 words, volume 40,
// finetune 0) and the given rows for pattern 0.
inline mb_module fix_module(std::map<int, std::string> rows) {
    mb_module m;
    m.samples[1].words = 16;
    m.samples[1].volume = 40;
    m.patterns = {rows};
    return m;
}

// Row of the current pattern that the player reads.
inline int fix_playedrow() { return (int)((pt_lineptr - pt_patterns[pt_curpattern]) / (pt_channels * 4)); }

inline int fix_position() { return pt_songpos * 100 + pt_rowcount; }

// Loads m and plays n ticks; the calls for voice 0 of each tick.
inline std::vector<std::string> fix_ticks(const mb_module &m, int n) {
    std::vector<std::string> out;
    if (!fix_load(m)) return out;
    for (int t = 0; t < n; t++) out.push_back(fix_tick(0));
    return out;
}

typedef std::vector<std::string> fix_log;
