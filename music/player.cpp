// The pattern player: tick and row sequencing and the tick-0 sample and
// note work; the commands live in commands.cpp.
#include "music/player.h"
#include "music/commands.h"
#include "music/loader.h"
#include "music/periods.h"
#include "util/random.h"
#include "sound/slots.h"
#include <algorithm>

int32_t pt_songpos, pt_rowcount;
int32_t pt_firstline, pt_vbtempo, pt_bpmtempo, pt_vbcount, pt_curpattern;
uint8_t *pt_lineptr;
const int16_t *pt_vibratotable = pt_sinetable;
const int16_t *pt_tremolotable = pt_sinetable;
static int32_t pt_jumped;   // a B or D ran on the current row
static int32_t pt_rowheld;  // the current row was held by a pattern delay
int32_t pt_protracker;

int32_t pt_cursample[32], pt_curvol[32], pt_curnote[32];
int32_t pt_curperiod[32], pt_curtarget[32], pt_curfine[32];
int32_t pt_tporta[32];
int32_t pt_vibc[32], pt_vibd[32], pt_vibs[32];
int32_t pt_trmc[32], pt_trmd[32], pt_trms[32];
int32_t pt_pattloopstart[32], pt_pattloop[32], pt_pattdelay[32];
int32_t pt_glissando[32], pt_pan[32];

// Channels 0 and 3 of every four a little to the left, 1 and 2 to the right.
static constexpr uint8_t pt_startpan[32] = {
    7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7,
};
uint8_t pt_defaultpan[32] = {
    7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9, 7,
};

void pt_reset() {
    pt_songpos = pt_rowcount = pt_firstline = pt_vbtempo = pt_bpmtempo = pt_vbcount = pt_curpattern = 0;
    pt_lineptr = nullptr;
    pt_vibratotable = pt_tremolotable = pt_sinetable;
    pt_jumped = pt_rowheld = pt_protracker = 0;
    int32_t *channels[] = {pt_cursample, pt_curvol,        pt_curnote,  pt_curperiod, pt_curtarget, pt_curfine,
                           pt_tporta,    pt_vibc,          pt_vibd,     pt_vibs,      pt_trmc,      pt_trmd,
                           pt_trms,      pt_pattloopstart, pt_pattloop, pt_pattdelay, pt_glissando, pt_pan};
    for (int32_t *a : channels) std::fill_n(a, 32, 0);
    std::copy_n(pt_startpan, 32, pt_defaultpan);
    pt_commands_reset();
}

void pt_init() {
    for (int i = 0; i < 32; i++) {
        pt_curtarget[i] = pt_tporta[i] = pt_cursample[i] = pt_curvol[i] = 0;
        pt_curnote[i] = pt_curperiod[i] = pt_curfine[i] = 0;
        pt_trmc[i] = pt_trmd[i] = pt_trms[i] = 0;
        pt_vibc[i] = pt_vibd[i] = pt_vibs[i] = 0;
        pt_pattloopstart[i] = pt_pattloop[i] = pt_pattdelay[i] = 0;
    }
    pt_songpos = -1;
    pt_firstline = 0;
    pt_vbtempo = 6;
    pt_bpmtempo = 125;
    pt_vbcount = pt_vbtempo - 1;
    pt_curpattern = 0;
    pt_rowcount = 63;
    pt_jumped = pt_rowheld = 0;
    pt_vibratotable = pt_sinetable;
    pt_tremolotable = pt_sinetable;
    pt_commands_reset();
    for (int i = 0; i < 64; i++) {
        pt_randtable[i] = (int16_t)(random_next() % 511 - 256);
        pt_ramptable[i] = (int16_t)(255 - 8 * i);
    }
}

void pt_notejump() { pt_jumped = 1; }

int pt_rowisheld() { return pt_rowheld; }

// Counts down the pending pattern delays; 1 when any was pending, so that
// the row is held for another round of ticks.
static int pt_holdrow() {
    int held = 0;
    for (int i = 0; i < pt_channels; i++)
        if (pt_pattdelay[i] > 0) {
            pt_pattdelay[i]--;
            held = 1;
        }
    return held;
}

static void pt_nextrow() {
    pt_rowcount++;
    if ((uint32_t)pt_rowcount >= 64) {
        pt_rowcount = pt_firstline;
        pt_firstline = 0;
        pt_songpos++;
        if ((uint32_t)pt_songpos >= pt_songlen) pt_songpos = pt_repstart;
    }
    // A jump whose row was then pulled back by a pattern loop leaves the
    // position where the jump put it, which may lie outside the song; only
    // positions inside it and the restart position are played.
    if ((uint32_t)pt_songpos >= pt_songlen || pt_songpos > 127) pt_songpos = pt_repstart;
    pt_curpattern = pt_order[pt_songpos];
    pt_lineptr = pt_patterns[pt_curpattern] + pt_rowcount * pt_channels * 4;
}

static void pt_tick0(int i, const uint8_t *cell, int cmd) {
    int s = cell[0], n = cell[1], e = cell[2];
    if (s != 0) {
        pt_cursample[i] = s;
        pt_pan[i] = pt_defaultpan[i] * 16;
        pt_curvol[i] = pt_svol[s];
        if (e != 12) sd_setvolume(pt_curvol[i]);
        if (e != 8) sd_setpanning(pt_pan[i]);
        sd_setsample(s);
    }
    if (n < pt_nonote) {
        pt_curfine[i] = pt_finetune[pt_cursample[i]];
        // By ProTracker's rules only a note under tone portamento aims it.
        bool toneporta = e == 3 || e == 5;
        int period = pt_period(pt_curfine[i], n);
        if (toneporta || !pt_protracker) pt_curtarget[i] = period;
        // Tone portamento only aims at the note; a note delay holds it back.
        if (!toneporta && cmd != pt_cmd_notedelay) {
            pt_curperiod[i] = period;
            sd_setamigaperiod(pt_curperiod[i]);
            if (e != 9) sd_setoffset(0);
            pt_curnote[i] = n;
            if (pt_protracker) pt_notestarts(i);
        }
    }
    if (pt_tick0fx[cmd]) pt_tick0fx[cmd](i, cell);
}

// ProTracker slides the fine commands of a row that a pattern delay holds
// again at the first tick of each of its rounds.
static void pt_heldround() {
    for (int i = 0; i < pt_channels; i++) {
        const uint8_t *cell = pt_lineptr + i * 4;
        int cmd = pt_command(cell);
        if (cmd == pt_cmd_ext + 1 || cmd == pt_cmd_ext + 2 || cmd == pt_cmd_ext + 0xA || cmd == pt_cmd_ext + 0xB) {
            sd_selectchannel(i);
            pt_tick0fx[cmd](i, cell);
        }
    }
}

void pt_play() {
    if (pt_vbtempo != 0) {
        pt_vbcount++;
        if ((uint32_t)pt_vbcount >= (uint32_t)pt_vbtempo) {
            pt_vbcount = 0;
            if (pt_holdrow()) {
                pt_rowheld = 1;
                if (pt_protracker) pt_heldround();
                return;
            }
            pt_nextrow();
            // In ProTracker the rounds of a delayed row use up the row that
            // a break or jump on it aimed at: the one after it plays.
            if (pt_protracker && pt_jumped && pt_rowheld) pt_nextrow();
            pt_jumped = pt_rowheld = 0;
        }
    }
    for (int i = 0; i < pt_channels; i++) {
        const uint8_t *cell = pt_lineptr + i * 4;
        int cmd = pt_command(cell);
        sd_selectchannel(i);
        // ProTracker hands the channel's own period to the voice on every
        // tick before the command runs, so a pitch that an arpeggio or a
        // vibrato bent lasts only as long as the command.
        if (pt_protracker && pt_curperiod[i] != 0) sd_setamigaperiod(pt_curperiod[i]);
        if (pt_vbcount == 0)
            pt_tick0(i, cell, cmd);
        else if (pt_tickfx[cmd])
            pt_tickfx[cmd](i, cell);
    }
}
