/*
 * Turns a music position into the frame's settings and one-shot events. timeline_apply picks one
 * row from each table and rewrites the settings on every call, while the row indexes kept in
 * memory hold back events that have already fired. The same memory keeps the ticks at which the
 * two timers restarted. Those ticks count from the loop's clock start, so timeline_reset has to
 * run when that start is taken.
 */
#include "demo/timeline.h"
#include "demo/frame.h"
#include "effects/filter.h"
#include "effects/video.h"
#include "music/driver.h"

// Events fire per row, not per change of values: the rows at 1132 to 1136 differ only in position,
// yet each rewinds the video again. Merging them would lose those restarts.
const scene_row scene_table[scene_rows] = {
    {0, 7, 20, 0, 0, 0},         {100, 7, 10, 0, 0, 0},       {148, 7, 20, 1, 0, 0},      {200, 18, 100, 0, 0, 10},
    {232, 19, 100, 0, 0, 40},    {300, 18, 200, 0, 0, 100},   {332, 4, 100, 0, 1, -100},  {348, 4, 10, 0, 1, 100},
    {360, 4, 400, 0, 1, 0},      {400, 5, 80, 0, 0, 0},       {431, 8, 80, 4, 0, 0},      {440, 8, 80, 0, 2, 0},
    {500, 5, 100, 0, 0, 120},    {502, 5, 100, 1, 0, 80},     {516, 5, 50, 1, 0, 50},     {532, 8, 100, 0, 0, 40},
    {534, 8, 100, 1, 0, 50},     {560, 8, 150, 1, 0, 80},     {600, 6, 60, 0, 0, 0},      {631, 8, 50, 4, 0, 0},
    {640, 8, 80, 0, 2, 0},       {700, 6, 100, 0, 0, 1},      {731, 5, 50, 0, 0, 120},    {800, 7, 100, 0, 1, 100},
    {816, 7, 100, 1, 16, -100},  {832, 7, 100, 1, 1, 100},    {916, 7, 100, 1, 16, -100}, {932, 7, 100, 0, 1, 100},
    {948, 7, 400, 0, 0, 100},    {956, 7, 50, 0, 0, 100},     {1000, 1, 80, 0, 0, 0},     {1032, 0, 200, 2, 0, 0},
    {1044, 0, 200, 1, 0, 0},     {1056, 0, 50, 1, 0, 0},      {1100, 1, 80, 0, 0, 0},     {1101, 1, 80, 2, 0, 0},
    {1102, 1, 80, 2, 0, 0},      {1103, 1, 80, 2, 0, 0},      {1132, 0, 200, 2, 0, 0},    {1133, 0, 200, 2, 0, 0},
    {1134, 0, 200, 2, 0, 0},     {1135, 0, 200, 2, 0, 0},     {1136, 0, 200, 2, 0, 0},    {1140, 0, 200, 1, 0, 0},
    {1156, 0, 50, 1, 0, 0},      {1200, 24, 80, 0, 0, 100},   {1231, 21, 80, 0, 0, 20},   {1240, 21, 80, 0, 0, 100},
    {1242, 21, 80, 0, 0, 20},    {1244, 21, 80, 0, 0, 100},   {1300, 24, 100, 0, 0, 0},   {1302, 24, 100, 1, 0, 0},
    {1316, 24, 50, 1, 0, 0},     {1332, 21, 100, 0, 0, 0},    {1334, 21, 100, 1, 0, 0},   {1360, 21, 150, 1, 0, 0},
    {1400, 25, 100, 0, 0, 100},  {1416, 9, 100, 0, 16, -100}, {1432, 25, 100, 0, 0, 100}, {1500, 25, 100, 0, 0, 100},
    {1516, 9, 100, 0, 16, -100}, {1532, 25, 100, 0, 0, 100},  {1600, 1, 80, 16, 8, 0},    {1632, 0, 50, 2, 8, 0},
    {1648, 0, 50, 1, 8, 0},      {1656, 0, 200, 1, 8, 0},     {1700, 1, 80, 0, 8, 0},     {1701, 1, 80, 2, 8, 0},
    {1702, 1, 80, 2, 8, 0},      {1703, 1, 80, 2, 8, 0},      {1732, 0, 150, 2, 8, 0},    {1733, 0, 150, 2, 8, 0},
    {1734, 0, 150, 2, 8, 0},     {1735, 0, 150, 2, 8, 0},     {1736, 0, 150, 2, 8, 0},    {1740, 0, 150, 1, 8, 0},
    {1800, 0, 150, 9, 1, 10},
};

const text_row text_table[text_rows] = {
    {0, 255, 100, 5},   {100, 2, 100, 5},  {132, 1, 100, 5},    {200, 255, 100, 5},   {400, 4, 15, 170},
    {431, 6, 15, 170},  {500, 4, 15, 170}, {531, 6, 15, 170},   {600, 5, 180, 115},   {631, 6, 15, 170},
    {700, 5, 180, 115}, {731, 4, 15, 170}, {800, 255, 0, 0},    {838, 10, 50, 0},     {848, 255, 0, 0},
    {938, 10, 50, 0},   {948, 255, 0, 0},  {1000, 0, 0, 0},     {1012, 8, 150, 0},    {1032, 255, 150, 0},
    {1042, 9, 100, 20}, {1100, 0, 0, 0},   {1112, 8, 100, 20},  {1132, 255, 100, 20}, {1142, 9, 100, 20},
    {1200, 255, 0, 0},  {1438, 10, 50, 0}, {1448, 255, 0, 0},   {1538, 10, 50, 0},    {1548, 255, 0, 0},
    {1600, 0, 0, 0},    {1612, 8, 150, 0}, {1632, 255, 150, 0}, {1642, 9, 100, 20},   {1700, 0, 0, 0},
    {1702, 0, 40, 40},  {1704, 0, 80, 0},  {1712, 8, 100, 20},  {1732, 255, 100, 20}, {1742, 9, 100, 20},
    {1700, 255, 0, 0},
};

// -1 equals no row index, so whichever event row comes first can fire.
static constexpr timeline_memories timeline_start = {0, 0, -1, -1};
static timeline_memories memory = timeline_start;

int32_t scene_lookup(int32_t pos) {
    int32_t found = -1;
    for (int32_t i = 0; i < scene_rows; i++)
        if (scene_table[i].position <= pos) found = i;
    return found;
}

// The scan has to run to the end because the last row is out of order: at 1710, stopping at the
// 1712 row would give row 36, while the full scan gives row 40.
int32_t text_lookup(int32_t pos) {
    int32_t found = -1;
    for (int32_t i = 0; i < text_rows; i++)
        if (text_table[i].position <= pos) found = i;
    return found;
}

void timeline_reset() { memory = timeline_start; }

timeline_memories timeline_state() { return memory; }

int32_t blox_ticks(int32_t tick) { return tick - memory.blox_start_tick; }

int32_t warp_ticks(int32_t tick) { return tick - memory.warp_start_tick; }

void timeline_apply(int32_t tick, int32_t pos) {
    // Before the song's first row every lookup would miss; row 0 stands in.
    int32_t s = scene_lookup(pos), t = text_lookup(pos);
    if (s < 0) s = 0;
    if (t < 0) t = 0;
    const scene_row &S = scene_table[s];
    const text_row &T = text_table[t];
    frame_settings_t &f = frame_settings;

    // Mode 24 is 16 + 8: video 8 with the tunnel flag set.
    f.video = S.mode % scene_videos;
    f.tunnel = (S.mode & mode_tunnel) != 0;
    f.video_off = (S.mode & mode_no_video) != 0;
    f.param = (float)((double)(float)S.param * 0.01);

    // The index test lets the event fire on the first call that sees the row and on no later frame
    // of it; a row the position jumps over fires nothing. Storing this tick makes blox_ticks 0 on
    // the same frame.
    if ((S.events & event_restart_blox) && s != memory.event_row) {
        memory.event_row = s;
        memory.blox_start_tick = tick;
    }
    if ((S.events & event_warp) && s != memory.event_row) {
        memory.event_row = s;
        memory.warp_start_tick = tick;
    }
    // Set outside the guard, so it holds for the whole row while the timer restarts only on the
    // first frame.
    f.warp = (S.events & event_warp) != 0;
    if ((S.events & event_clear_feedback) && s != memory.event_row) {
        memory.event_row = s;
        clear_old_kokko();
    }
    if ((S.events & event_rewind) && s != memory.event_row) {
        memory.event_row = s;
        video_zero_frame(frame_video());
    }
    // The last scene row has events 9, warp and reverse together. The warp has just put 76 into
    // event_row, so testing that field here would swallow the reverse; reverse_row still differs.
    if ((S.events & event_reverse) && s != memory.reverse_row) {
        memory.reverse_row = s;
        video_turn_direction();
    }

    // 1840 still plays on; 1841 ends the show, though show_step draws that frame before returning
    // the flag.
    f.quit = pos > show_last_position;
    f.video_speed = (float)((double)(float)S.speed * 0.01);
    f.film = (S.effects & effect_film) != 0;
    f.feedback = (S.effects & effect_feedback) != 0;
    f.blox = (S.effects & effect_blox) != 0;
    f.blur = (S.effects & effect_blur) != 0;
    f.text_strip = T.strip;
    f.text_x = T.x;
    f.text_y = T.y;
}

// Uses the driver's own position, whereas show_step is handed one, since in the browser the driver
// runs ahead of what is heard.
void timeline_step(int32_t tick) { timeline_apply(tick, mzx_position()); }
