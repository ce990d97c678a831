// The choreography: two fixed tables keyed by the music position decide
// every frame's video, speed, tunnel, lettering and post-effects and the
// one-shot events of a newly entered scene; the pipeline then runs the
// effects in their fixed order over buf and buf2.
#pragma once
#include <cstdint>

struct scene_row {
    int32_t position;  // music position from which the row applies
    int32_t mode;      // bits 0-3 video, 16 tunnel, 32 no video
    int32_t speed;     // hundredths
    int32_t events;    // 1 reverse, 2 rewind, 4 clear feedback, 8 warp, 16 restart blox timer
    int32_t effects;   // 1 film, 2 feedback, 8 blox, 16 blur
    int32_t param;     // hundredths
};

struct text_row {
    int32_t position;
    int32_t strip;  // 255 = no text
    int32_t x, y;
};

constexpr int32_t scene_rows = 77, text_rows = 41;
extern const scene_row scene_table[scene_rows];
extern const text_row text_table[text_rows];

// Timeline memories.
extern int32_t blox_start_tick;
extern int32_t warp_start_tick;
extern int32_t event_row_memory;    // shared by events 16, 8, 4 and 2
extern int32_t reverse_row_memory;  // event 1

constexpr int32_t show_last_position = 1840;

// The last row in table order whose position is at or below pos (the
// tables are not sorted: text row 40 wins from 1700 on). -1 below row 0.
int32_t scene_lookup(int32_t pos);
int32_t text_lookup(int32_t pos);

void timeline_reset();
// Fills frame_settings and fires the events for the music position.
void timeline_apply(int32_t tick, int32_t pos);
// The same, for the position the music driver reports now.
void timeline_step(int32_t tick);

// The blur window of the frame: 10..60 rows, breathing with the tick.
int32_t blur_radius(int32_t tick);
// The film strip's roll for the frame's settings.
float film_position(int32_t tick);

void effect_pipeline(int32_t tick);
