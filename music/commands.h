// The pattern commands: for each command number a tick-0 action and a
// later-tick action, called by pt_play for the selected channel with the
// channel's converted cell (sample, note, effect, parameter).
#pragma once
#include <cstdint>

// Command numbers: effects 0..15, and 16 + x for the extended command Ex.
constexpr int pt_cmd_ext = 16;
constexpr int pt_cmd_notedelay = pt_cmd_ext + 0xD;

inline int pt_command(const uint8_t *cell) { return cell[2] != 14 ? cell[2] : pt_cmd_ext + (cell[3] >> 4); }

typedef void (*pt_action)(int channel, const uint8_t *cell);

// Null where a command does nothing at that tick.
extern const pt_action pt_tick0fx[32];
extern const pt_action pt_tickfx[32];

// The commands' own per-channel state (ProTracker's waveform controls) back
// to its start; pt_init and pt_reset call it.
void pt_commands_reset();
// ProTracker's rules: a note that starts restarts the channel's vibrato and
// tremolo waveforms, unless E4x or E7x with x from 4 said to keep them.
void pt_notestarts(int channel);
