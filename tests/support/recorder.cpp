// The recording sound device; see recorder.h.
#include "tests/support/recorder.h"
#include "sound/slots.h"

std::vector<std::string> rec_log;
std::vector<rec_sample> rec_samples;
// Runs parallel to rec_log: the two must grow and be cleared together, since take() reads both
// with one index.
static std::vector<int> rec_voice;  // voice selected for each log line
static int rec_current = -1;

static void note(const char *what, long long value) {
    rec_log.push_back(std::string(what) + " " + std::to_string(value));
    rec_voice.push_back(rec_current);
}

static int getsample(int n, const int8_t *d, uint32_t len, uint32_t ls, uint32_t le, int loop) {
    // Only the pointer to the sample bytes is kept, so they must outlive any test that reads them
    // through rec_samples.
    rec_samples.push_back({n, d, len, ls, le, loop});
    note("getsample", n);
    return 1;
}
static void selectchannel(int v) {
    // Set before logging, so that the "sel" line itself belongs to the newly selected voice.
    rec_current = v;
    note("sel", v);
}
static void setsample(int n) { note("smp", n); }
static void setamigaperiod(int p) { note("per", p); }
static void setvolume(int v) { note("vol", v); }
static void setpanning(int p) { note("pan", p); }
static void setoffset(uint32_t o) { note("ofs", o); }
static void setmainvolume(int v) { note("mainvol", v); }
static void setactivechannels(int c) { note("channels", c); }

void rec_install() {
    sd_getsample = getsample;
    sd_selectchannel = selectchannel;
    sd_setsample = setsample;
    sd_setamigaperiod = setamigaperiod;
    sd_setvolume = setvolume;
    sd_setpanning = setpanning;
    sd_setoffset = setoffset;
    sd_setmainvolume = setmainvolume;
    sd_setactivechannels = setactivechannels;
    rec_log.clear();
    rec_voice.clear();
    rec_samples.clear();
    // Calls made before the first selection are logged under voice -1, so no real voice claims
    // them.
    rec_current = -1;
}

static std::string take(int voice, bool all) {
    std::string out;
    for (size_t i = 0; i < rec_log.size(); i++) {
        // With all set, the voice is ignored and "sel" lines are kept.
        if (!all && (rec_voice[i] != voice || rec_log[i].compare(0, 4, "sel ") == 0)) continue;
        if (!out.empty()) out += ", ";
        out += rec_log[i];
    }
    // Lines of the other voices are lost as well, so two voices cannot be taken one after the
    // other from the same tick. The registered samples stay.
    rec_log.clear();
    rec_voice.clear();
    return out;
}

std::string rec_take() { return take(-1, true); }
std::string rec_take(int voice) { return take(voice, false); }
