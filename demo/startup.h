// Building every effect table once, before SDL comes up, and bringing the
// state that the frames change back to where it stood then.
#pragma once

void build_effect_tables();

// Every effect's and the frame loop's run state back to its start-up values
// (video positions and playback, the feedback history, the frame buffers and
// settings, the timeline memories), as a fresh process has them. The tables
// stay; the music and the random generator have resets of their own.
void show_reset();
