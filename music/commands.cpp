// The pattern commands and their shared steps.
#include "music/commands.h"
#include "music/periods.h"
#include "music/player.h"
#include "sound/slots.h"

static int hi(const uint8_t *cell) { return cell[3] >> 4; }
static int lo(const uint8_t *cell) { return cell[3] & 15; }

static void setvol(int i, int v) {
    pt_curvol[i] = v;
    sd_setvolume(v);
}

static void setperiod(int i, int period) {
    pt_curperiod[i] = period;
    sd_setamigaperiod(period);
}

// Starts note n from the beginning of the sample at the channel's volume
// (retrigger and note delay).
static void restart(int i, int n) {
    pt_curperiod[i] = pt_period(pt_curfine[i], n);
    sd_setvolume(pt_curvol[i]);
    sd_setamigaperiod(pt_curperiod[i]);
    sd_setoffset(0);
}

static void pt_toneslide(int i, int glissando) {
    int32_t &cur = pt_curperiod[i], target = pt_curtarget[i];
    // By ProTracker's rules the target is 0 until a tone portamento aims it.
    if (pt_protracker && target == 0) target = cur;
    if (cur < target) {
        cur += pt_tporta[i];
        if (cur > target) cur = target;
    } else if (cur > target) {
        cur -= pt_tporta[i];
        if (cur < target) cur = target;
    }
    if (glissando) {
        // The device hears the nearest note at or below the sliding pitch.
        int k = pt_nonote;
        while (k > 0 && pt_period(pt_curfine[i], k) < cur) k--;
        sd_setamigaperiod(pt_period(pt_curfine[i], k));
    } else {
        sd_setamigaperiod(cur);
    }
}

// The waveform control of E4 and E7 per channel, for ProTracker's rules,
// where each channel has its own waveforms: bits 0-1 the waveform, bit 2
// set keeps the position when a note starts.
static uint8_t pt_vibctl[32], pt_trmctl[32];
constexpr int pt_wave_keep = 4;

void pt_commands_reset() {
    for (int i = 0; i < 32; i++) pt_vibctl[i] = pt_trmctl[i] = 0;
}

void pt_notestarts(int i) {
    if (!(pt_vibctl[i] & pt_wave_keep)) pt_vibc[i] = 0;
    if (!(pt_trmctl[i] & pt_wave_keep)) pt_trmc[i] = 0;
}

// ProTracker scales a waveform entry by depth / 128, the show by depth / 127.
static int pt_waveoffset(const int16_t *wave, int pos, int depth) {
    return pt_protracker ? wave[pos] * depth / 128 : wave[pos] * depth / 127;
}

static void pt_vibratostep(int i) {
    const int16_t *wave = pt_protracker ? pt_waveforms[pt_vibctl[i] & 3] : pt_vibratotable;
    int d = pt_waveoffset(wave, pt_vibc[i], pt_vibd[i]);
    sd_setamigaperiod(pt_curperiod[i] + d);
    pt_vibc[i] = (pt_vibc[i] + pt_vibs[i]) & 63;
}

static void pt_tremolostep(int i) {
    const int16_t *wave = pt_protracker ? pt_waveforms[pt_trmctl[i] & 3] : pt_tremolotable;
    int v = pt_curvol[i] + pt_waveoffset(wave, pt_trmc[i], pt_trmd[i]);
    pt_trmc[i] = (pt_trmc[i] + pt_trms[i]) & 63;
    sd_setvolume(v < 0 ? 0 : v > 64 ? 64 : v);
}

static void pt_volumeslide(int i, int p) {
    int v = p >= 16 ? pt_curvol[i] + (p >> 4) : pt_curvol[i] - (p & 15);
    setvol(i, v < 0 ? 0 : v > 64 ? 64 : v);
}

static int pt_delayfires(int y) {
    if (y == 0) return 0;
    return pt_vbcount == y || (y >= pt_vbtempo && pt_vbcount == pt_vbtempo - 1);
}

// 0: arpeggio. Notes past the table's end read its last entry.
static void arpeggio0(int i, const uint8_t *cell) {
    if (cell[3] != 0) sd_setamigaperiod(pt_period(pt_curfine[i], pt_curnote[i]));
}
static void arpeggio(int i, const uint8_t *cell) {
    if (cell[3] == 0) return;
    int k = (uint32_t)pt_vbcount % 3;
    int n = pt_curnote[i] + (k == 1 ? hi(cell) : k == 2 ? lo(cell) : 0);
    sd_setamigaperiod(pt_period(pt_curfine[i], n > pt_nonote ? pt_nonote : n));
}

// The limits of the slides: the table's extremes in the show, ProTracker's
// three octaves (B-3 to C-1 in its own naming) by its rules.
constexpr int pt_protracker_minperiod = 113, pt_protracker_maxperiod = 856;
static int slidemin() { return pt_protracker ? pt_protracker_minperiod : pt_minperiod; }
static int slidemax() { return pt_protracker ? pt_protracker_maxperiod : pt_maxperiod; }

// 1, 2: portamento up and down, within the limits.
static void portaup(int i, const uint8_t *cell) {
    int p = pt_curperiod[i] - cell[3];
    setperiod(i, p < slidemin() ? slidemin() : p);
}
static void portadown(int i, const uint8_t *cell) {
    int p = pt_curperiod[i] + cell[3];
    setperiod(i, p > slidemax() ? slidemax() : p);
}

// 3: tone portamento; 5: the same with a volume slide, never glissando.
static void toneporta(int i, const uint8_t *cell) {
    if (cell[3] != 0) pt_tporta[i] = cell[3];
    pt_toneslide(i, pt_glissando[i]);
}
static void toneportaslide(int i, const uint8_t *cell) {
    pt_toneslide(i, 0);
    pt_volumeslide(i, cell[3]);
}

// 4: vibrato; 6: the same with a volume slide.
static void vibrato(int i, const uint8_t *cell) {
    if (lo(cell) > 0) pt_vibd[i] = lo(cell);
    if (hi(cell) > 0) pt_vibs[i] = hi(cell);
    pt_vibratostep(i);
}
static void vibratoslide(int i, const uint8_t *cell) {
    pt_vibratostep(i);
    pt_volumeslide(i, cell[3]);
}

// 7: tremolo.
static void tremolo(int i, const uint8_t *cell) {
    if (lo(cell) > 0) pt_trmd[i] = 2 * lo(cell);
    if (hi(cell) > 0) pt_trms[i] = hi(cell);
    pt_tremolostep(i);
}

// 8: set panning.
static void setpanning(int i, const uint8_t *cell) {
    pt_pan[i] = cell[3];
    sd_setpanning(cell[3]);
}

// 9: sample offset.
static void sampleoffset(int, const uint8_t *cell) { sd_setoffset((uint32_t)cell[3] * 256); }

// A: volume slide.
static void volumeslide(int i, const uint8_t *cell) { pt_volumeslide(i, cell[3]); }

// B: position jump; the next row begins order position p, at the break
// row of a D in the same row. ProTracker drops a break row set to its left.
static void positionjump(int, const uint8_t *cell) {
    pt_rowcount = 63;
    pt_songpos = cell[3] - 1;
    if (pt_protracker) pt_firstline = 0;
    pt_notejump();
}

// C: set volume, not limited to 64 but by ProTracker's rules.
static void setvolume(int i, const uint8_t *cell) { setvol(i, pt_protracker && cell[3] > 64 ? 64 : cell[3]); }

// D: pattern break. The target is written in decimal digits; a target past
// the pattern's end starts the next pattern at its top, as trackers do.
static void patternbreak(int, const uint8_t *cell) {
    int row = hi(cell) * 10 + lo(cell);
    pt_rowcount = 63;
    pt_firstline = row > 63 ? 0 : row;
    pt_notejump();
}

// The step of the fine commands: exactly 1 in the show, the parameter by
// ProTracker's rules.
static int finestep(const uint8_t *cell) { return pt_protracker ? lo(cell) : 1; }

// E1, E2: fine portamento.
static void fineup(int i, const uint8_t *cell) {
    int p = pt_curperiod[i] - finestep(cell);
    if (pt_curperiod[i] > slidemin()) setperiod(i, p < slidemin() ? slidemin() : p);
}
static void finedown(int i, const uint8_t *cell) {
    int p = pt_curperiod[i] + finestep(cell);
    if (pt_curperiod[i] < slidemax()) setperiod(i, p > slidemax() ? slidemax() : p);
}

// E3: glissando switch.
static void glissando(int i, const uint8_t *cell) { pt_glissando[i] = lo(cell); }

// E4, E7: waveforms, shared by all channels; 4..7 keep the position.
static void vibratowave(int i, const uint8_t *cell) {
    pt_vibctl[i] = (uint8_t)lo(cell);
    if (lo(cell) < 4) pt_vibc[i] = 0;
    pt_vibratotable = pt_waveforms[lo(cell) & 3];
}
static void tremolowave(int i, const uint8_t *cell) {
    pt_trmctl[i] = (uint8_t)lo(cell);
    if (lo(cell) < 4) pt_trmc[i] = 0;
    pt_tremolotable = pt_waveforms[lo(cell) & 3];
}

// E5: finetune for the look-ups of the rest of the row.
static void setfinetune(int i, const uint8_t *cell) { pt_curfine[i] = lo(cell); }

// E6: pattern loop; E60 marks the start, E6y plays the rows y more times.
static void patternloop(int i, const uint8_t *cell) {
    int y = lo(cell);
    if (y == 0) {
        pt_pattloopstart[i] = pt_rowcount;
    } else if (pt_pattloop[i] == 0) {
        pt_pattloop[i] = y;
        pt_rowcount = pt_pattloopstart[i] - 1;
    } else if (--pt_pattloop[i] > 0) {
        pt_rowcount = pt_pattloopstart[i] - 1;
    }
}

// E8: the channel's default pan.
static void channelpan(int i, const uint8_t *cell) {
    pt_defaultpan[i] = (uint8_t)lo(cell);
    sd_setpanning(lo(cell) * 16);
}

// E9: retrigger every y ticks.
static void retrigger(int i, const uint8_t *cell) {
    int y = lo(cell);
    if (y > 0 && cell[1] < pt_nonote && (uint32_t)pt_vbcount % y == 0) restart(i, cell[1]);
}

// EA, EB: fine volume.
static void finevolup(int i, const uint8_t *cell) {
    int v = pt_curvol[i] + finestep(cell);
    if (pt_curvol[i] < 64) setvol(i, v > 64 ? 64 : v);
}
static void finevoldown(int i, const uint8_t *cell) {
    int v = pt_curvol[i] - finestep(cell);
    if (pt_curvol[i] > 0) setvol(i, v < 0 ? 0 : v);
}

// EC: note cut silences the voice; the channel keeps its volume.
static void notecut(int, const uint8_t *cell) {
    if (pt_delayfires(lo(cell))) sd_setvolume(0);
}

// ED: note delay starts the held-back note.
static void notedelay(int i, const uint8_t *cell) {
    if (cell[1] < pt_nonote && pt_delayfires(lo(cell))) {
        pt_curnote[i] = cell[1];
        restart(i, cell[1]);
    }
}

// EE: pattern delay, counted per channel: the row waits for the longest.
// ProTracker keeps one delay per row, so there the rightmost EE wins, an
// EE0 included.
static void patterndelay(int i, const uint8_t *cell) {
    if (pt_protracker)
        for (int j = 0; j < 32; j++) pt_pattdelay[j] = 0;
    pt_pattdelay[i] = lo(cell);
}

// F: speed below 32, tempo from 32.
static void setspeed(int, const uint8_t *cell) {
    if (cell[3] < 32)
        pt_vbtempo = cell[3];
    else
        pt_bpmtempo = cell[3];
}

// One row per command nibble: 0-7, 8-F, then the E commands E0-E7, E8-EF.
// clang-format off
const pt_action pt_tick0fx[32] = {
    arpeggio0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    setpanning, sampleoffset, nullptr, positionjump, setvolume, patternbreak, nullptr, setspeed,
    // E0..EF
    nullptr, fineup, finedown, glissando, vibratowave, setfinetune, patternloop, tremolowave,
    channelpan, nullptr, finevolup, finevoldown, nullptr, nullptr, patterndelay, nullptr,
};

const pt_action pt_tickfx[32] = {
    arpeggio, portaup, portadown, toneporta, vibrato, toneportaslide, vibratoslide, tremolo,
    nullptr, nullptr, volumeslide, nullptr, nullptr, nullptr, nullptr, nullptr,
    // E0..EF
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, retrigger, nullptr, nullptr, notecut, notedelay, nullptr, nullptr,
};
// clang-format on
