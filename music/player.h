// The pattern player: song and channel state, the reset pt_init and the tick
// pt_play, which sequences ticks, rows and order positions, starts samples
// and notes at tick 0 and hands every channel's command to its action
// (music/commands.h). Every voice change goes through the sd_ slots.
#pragma once
#include <cstdint>

// Song-level state, all on the tick thread. The main thread never reads the
// position here: the driver publishes it as one value after every tick.
extern int32_t pt_songpos;              // order position; -1 before the first tick
extern int32_t pt_rowcount;             // row 0..63 (63 or loop start - 1 after a jump)
extern int32_t pt_firstline;            // row at which the next pattern starts
extern int32_t pt_vbtempo;              // speed, ticks per row; 0 stops the counter
extern int32_t pt_bpmtempo;             // last F value of 32 or more; the show's driver ignores it
extern int32_t pt_vbcount;              // tick within the row, 0 = tick 0
extern int32_t pt_curpattern;           // pattern of the current order position
extern uint8_t *pt_lineptr;             // first converted cell of the current row
extern const int16_t *pt_vibratotable;  // waveforms shared by all channels
extern const int16_t *pt_tremolotable;

// Player setting, left alone by pt_init: 0 (the show) plays by the
// player's own rules; 1 by ProTracker's, which real modules are written for:
// the rightmost EE of a row alone sets the delay, a B drops the break row of
// a D to its left, a break or jump on a delayed row skips its target row;
// each tick hands the channel's period to the voice before its command
// runs; a new note restarts the vibrato and tremolo waveforms unless E4x or
// E7x kept them, and each channel has its own waveforms, scaled by depth /
// 128; E1x, E2x, EAx, EBx move by x and repeat at each round of a delayed
// row; slides stay within periods 113 to 856; Cxx stops at 64; only a note
// under tone portamento aims it. (The mixer's mix_endsilent goes with it.)
extern int32_t pt_protracker;

// Per-channel state.
extern int32_t pt_cursample[32], pt_curvol[32], pt_curnote[32];
extern int32_t pt_curperiod[32], pt_curtarget[32], pt_curfine[32];
extern int32_t pt_tporta[32];
extern int32_t pt_vibc[32], pt_vibd[32], pt_vibs[32];
extern int32_t pt_trmc[32], pt_trmd[32], pt_trms[32];  // depth stored doubled
extern int32_t pt_pattloopstart[32], pt_pattloop[32], pt_pattdelay[32];
extern int32_t pt_glissando[32], pt_pan[32];  // not reset by pt_init

// Pan of each channel, in units of 16, given whenever a cell names a sample.
extern uint8_t pt_defaultpan[32];

void pt_init();
void pt_play();

// Called by the B and D commands: the row that follows is the target of a
// jump or break, which ProTracker's rules skip when this row was held.
void pt_notejump();
// 1 from the tick at which a pattern delay holds the current row until the
// next row starts; 0 otherwise.
int pt_rowisheld();

// Every player global back to the value a fresh process starts with,
// including what pt_init leaves alone (default pans, glissando, pans, the
// ProTracker setting), so that a second song in one process plays as the
// first did.
void pt_reset();
