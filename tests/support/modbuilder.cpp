// Module images for tests; see modbuilder.h.
#include "tests/support/modbuilder.h"
#include "music/periods.h"
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <gtest/gtest.h>

// "---" gives 0 and "P428" gives the raw period 428. A name such as "C-2" becomes index 2 * 12 + 0
// = 24 for pt_period. Octaves run from 0 to 6, and any other text fails the running test and
// counts as no note.
static int note_period(const std::string &t) {
    if (t == "---") return 0;
    if (t[0] == 'P') return std::atoi(t.c_str() + 1);
    static const char names[] = "C-C#D-D#E-F-F#G-G#A-A#B-";
    for (int k = 0; k < 12; k++)
        if (t.size() == 3 && t.compare(0, 2, names + 2 * k, 2) == 0 && t[2] >= '0' && t[2] <= '6')
            return pt_period(0, (t[2] - '0') * 12 + k);
    ADD_FAILURE() << "bad note '" << t << "' in a test module";
    return 0;
}

// Fields missing at the end of the text keep their defaults, so an empty text gives four zero
// bytes.
void mb_cell(const std::string &text, uint8_t out[4]) {
    std::istringstream in(text);
    std::string note = "---", smp = "00", fx = "000";
    in >> note >> smp >> fx;
    int period = note_period(note);
    int s = (int)std::strtol(smp.c_str(), nullptr, 16);
    int e = (int)std::strtol(fx.c_str(), nullptr, 16);
    // The sample number is split over bytes 0 and 2. Sample 1F with period 428 (0x1AC) and effect
    // C40 gives 11 AC FC 40.
    out[0] = (uint8_t)((s & 0xF0) | (period >> 8 & 15));
    out[1] = (uint8_t)period;
    out[2] = (uint8_t)((s & 15) << 4 | (e >> 8 & 15));
    out[3] = (uint8_t)e;
}

// The sum wraps to eight bits. Sample 1 starts 7, 10, 13, so each sample begins with a different
// byte.
int8_t mb_samplebyte(int s, int k) { return (int8_t)(s * 7 + k * 3); }

static void put_word(std::vector<uint8_t> &img, size_t at, int w) {
    img[at] = (uint8_t)(w >> 8);
    img[at + 1] = (uint8_t)w;
}

std::vector<uint8_t> mb_build(const mb_module &m) {
    std::vector<uint8_t> img(mb_patternstart, 0);
    std::memcpy(img.data(), "test module", 11);
    for (int s = 1; s < 32; s++) {
        const mb_sample &h = m.samples[s];
        // Headers are 30 bytes each: sample 1 sits at 20, and sample 31 ends at 950, where the
        // song length follows.
        size_t at = 20 + (s - 1) * 30;
        put_word(img, at + 22, h.words);
        img[at + 24] = (uint8_t)h.finetune;
        img[at + 25] = (uint8_t)h.volume;
        put_word(img, at + 26, h.loopstart);
        put_word(img, at + 28, h.looplen);
    }
    img[950] = (uint8_t)m.songlen;
    img[951] = (uint8_t)m.restart;
    int last = 0;
    for (size_t i = 0; i < m.order.size() && i < 128; i++) {
        img[952 + i] = (uint8_t)m.order[i];
        // The highest number in the order list decides how many patterns are stored. Patterns
        // above it are dropped, and ones it names without any text stay as zeros.
        if (m.order[i] > last) last = m.order[i];
    }
    for (int i = 0; i < 4 && i < (int)m.tag.size(); i++) img[1080 + i] = (uint8_t)m.tag[i];

    size_t rowbytes = (size_t)m.channels * 4;
    img.resize(mb_patternstart + (size_t)(last + 1) * 64 * rowbytes, 0);
    for (size_t p = 0; p < m.patterns.size() && (int)p <= last; p++)
        for (const auto &[row, text] : m.patterns[p]) {
            std::string rest = text;
            for (int c = 0; c < m.channels && !rest.empty(); c++) {
                // Cells are separated by bars. Those beyond the channel count are ignored, and
                // channels without text stay empty.
                size_t bar = rest.find('|');
                mb_cell(rest.substr(0, bar), &img[mb_patternstart + p * 64 * rowbytes + row * rowbytes + c * 4]);
                rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
            }
        }
    for (int s = 1; s < 32; s++) {
        const mb_sample &h = m.samples[s];
        // Lengths are in words, so two bytes go out per word. Longer data is cut, shorter data is
        // filled up by mb_samplebyte.
        for (int k = 0; k < h.words * 2; k++)
            img.push_back((uint8_t)(k < (int)h.data.size() ? h.data[k] : mb_samplebyte(s, k)));
    }
    return img;
}
