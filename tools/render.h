// Offline audio through the live path: the mixer and the driver are set up
// as the SDL device sets them up, and every 2048-frame buffer is produced
// by the same audio callback, mix_newhand, that SDL calls in the show.
#pragma once
#include <cstdint>

constexpr int render_buffer_frames = 2048;

// Every unit the offline render goes through back to the state a fresh
// process starts with: the random source, the loader, the player, the mixer,
// the driver and the slots, each through its own reset. A render after it
// plays as the first render of a process does.
void render_reset();

// Prepares the mixer and driver for the rate (44100: 16-bit, 22050: 8-bit)
// at 41 ticks per second; returns the bytes per output frame (2 or 1).
// Load the song with mzx_get afterwards.
int render_setup(int rate);

// Produces the next buffer of render_buffer_frames frames into out.
void render_buffer(uint8_t *out);

// Frames produced before the current buffer, and the frame at which the
// tick being run starts (valid inside mzx_tickhook).
extern uint64_t render_frames_done;
uint64_t render_tick_frame();
