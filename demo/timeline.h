// The choreography: two fixed tables keyed by the music position decide
// every frame's video, speed, tunnel, lettering and post-effects and the
// one-shot events of a newly entered scene. Owns the tables and the timeline
// memories; the pipeline (demo/pipeline.h) then draws what it decided.
#pragma once
#include <cstdint>

struct scene_row {
    int32_t position;  // music position from which the row applies
    int32_t mode;      // video index (mode % scene_videos) and scene_mode bits
    int32_t speed;     // hundredths
    int32_t events;    // scene_event bits
    int32_t effects;   // scene_effect bits
    int32_t param;     // hundredths: the tunnel's threshold and the film's speed
};

// scene_row::mode: the video index below scene_videos, flags above it.
constexpr int32_t scene_videos = 16;
enum scene_mode : int32_t {
    mode_tunnel = 16,    // the tunnel runs under the video, which is added onto it
    mode_no_video = 32,  // no video is drawn
};

// scene_row::events: fired once, on the first drawn frame of the row. All but
// event_reverse share one row memory, so a row carries at most one of them.
enum scene_event : int32_t {
    event_reverse = 1,         // every video turns its direction (own memory)
    event_rewind = 2,          // the scene's video restarts at frame 0
    event_clear_feedback = 4,  // the feedback history is cleared
    event_warp = 8,            // the film time restarts and runs as a power; also sets the warp of every frame
    event_restart_blox = 16,   // the blox timer restarts
};

// scene_row::effects: post-effects for every frame of the row.
enum scene_effect : int32_t {
    effect_film = 1,      // the rolling film strip, shown from buf2
    effect_feedback = 2,  // feedback variant 1
    effect_blox = 8,      // blox variant 1, growing with the blox timer
    effect_blur = 16,     // the breathing vertical blur
};

struct text_row {
    int32_t position;
    int32_t strip;  // no_text (demo/frame.h) or a strip of the lettering
    int32_t x, y;
};

constexpr int32_t scene_rows = 77, text_rows = 41;
extern const scene_row scene_table[scene_rows];
extern const text_row text_table[text_rows];

constexpr int32_t show_last_position = 1840;

// The last row in table order whose position is at or below pos (the
// tables are not sorted: text row 40 wins from 1700 on). -1 below row 0.
int32_t scene_lookup(int32_t pos);
int32_t text_lookup(int32_t pos);

// The timeline memories back to their start-up values: no row has fired,
// both timers start at tick 0.
void timeline_reset();
// Fills frame_settings and fires the events for the music position.
void timeline_apply(int32_t tick, int32_t pos);
// The same, for the position the music driver reports now.
void timeline_step(int32_t tick);

// For tests: the timeline memories as they stand.
struct timeline_memories {
    int32_t blox_start_tick, warp_start_tick;
    int32_t event_row;    // the last row that fired an event other than reverse, -1 before any
    int32_t reverse_row;  // the last row that fired event_reverse, -1 before any

    bool operator==(const timeline_memories &) const = default;
};
timeline_memories timeline_state();

// Demo ticks from the last restart of the blox timer, and from the last warp,
// to tick.
int32_t blox_ticks(int32_t tick);
int32_t warp_ticks(int32_t tick);
