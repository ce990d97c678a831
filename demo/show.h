// The show as a platform's loop runs it. The loop owns the clock, the
// screen and the events: show_sdl.cpp spins on SDL's clock natively,
// show_web.cpp is called back by the browser once per picture.
#pragma once
#include <cstdint>

// The entry point of the platform's loop file.
int show_main(int argc, char **argv);

// Start-up before SDL: the title line and every effect table.
void show_begin();

// "Initializing music...": the sound device and the song. Without a device
// the song still paces the show, silently; returns 0 then (sd_errorstr
// says why), 1 with sound. The song is not started. Only in builds with
// the SDL front end (startup_sdl.cpp).
int show_load_music();

// The start-up wait is over once the position has left the -37 it reads
// before the first row has played.
inline bool show_song_started(int32_t pos) { return (uint32_t)pos <= 100; }

// The start time has been taken: the timeline memories start afresh.
void show_clock_started();

// One drawn frame at demo tick `tick` and music position `pos`: the
// choreography's settings, then the platform's pending events, the effect
// pipeline, and the platform's presentation of the buffer curbuf names;
// curbuf names buf again afterwards. True when this was the show's last
// frame (the song is past its end, or a key or button ended it).
bool show_step(int32_t tick, int32_t pos, void (*handle_events)(), void (*present)(const uint8_t *frame));
