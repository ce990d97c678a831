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
