// The one-bit animation player: playback speed and direction shared by all
// clips, the cross-fade between the two frames around a clip's fractional
// position, the bit table that expands frame bytes into pixels, and the
// loader that reads a clip from a file of whole frames.
#pragma once
#include "assets/assets.h"
#include <cstdint>

extern float video_spd;  // 1.0 plays 25 frames per second
extern float video_dir;  // 1.0 forward, -1.0 backward

// Back to the start-up values: speed 1.0, forward, the previous time 0. The
// bit table, once made, stays; the clips' positions live in their records
// (videot_reset).
void video_reset();

void video_turn_direction();
void video_zero_frame(video_record *v);
void set_video_spd(float speed);

// 2048 bytes from the heap: byte 8v + k is 254 where bit k of v is set.
// Returns nullptr when the heap is exhausted.
uint8_t *init_bit_table();

// The frame index that step k (0..count - 1) of the back-and-forth cycle
// shows: the even frames forward, then the odd ones back.
int32_t video_cycle_frame(double k, double count);

// Advances the clip by the time (milliseconds) since the previous call and
// draws it into the 320x200 frame dst: mode non-zero overwrites, 0 adds
// with a cap at 255. A clip without frames only advances.
void show_video(uint8_t *dst, video_record *v, int32_t time, int32_t mode);
// show_video without the drawing, for a caller that adds the picture onto a
// frame as it draws that: advances the clip and makes the weights; false
// when the clip has no frames (or the bit table no memory), true with the
// floor and ceiling frames to draw in *lo and *hi.
bool video_prepare(video_record *v, int32_t time, const uint8_t **lo, const uint8_t **hi);
// After a video_prepare that gave frames: the levels of the four pixels that
// a nibble of a floor frame's byte and the same nibble of the ceiling
// frame's byte stand for, entry floor nibble | ceiling nibble << 4 (256
// words), the pixel of bit k in byte k of its word in memory. nullptr when a
// floor and a ceiling level could add up beyond a byte. The table holds
// until the next call of this or of video_blend.
const uint32_t *video_nibble_levels();
// Draws the frames lo and hi through the bit table and the current weight
// tables into the 320x200 frame dst, in show_video's mode.
void video_blend(uint8_t *dst, const uint8_t *lo, const uint8_t *hi, int32_t mode);

// For tests: the time of the previous show_video (any clip), from which the
// next one measures its step, and setting it.
int32_t video_previous_time();
void video_set_previous_time(int32_t time);
// For tests: the level the weights of the last show_video give a pixel lit
// (or not) in the frame below its position and in the frame above.
int32_t video_weighted_pixel(bool lit_below, bool lit_above);

// Size in bytes of the file, or -1 (with a message) when it cannot be read.
int64_t file_size(const char *path);

// The largest clip file load_video takes: 1 GiB, over 130000 frames.
constexpr int64_t video_file_max_bytes = int64_t{1} << 30;

// Reads a file of whole 8000-byte frames into the record's frame data.
// Returns 1; on any failure prints "    error opening PATH!" (the file does
// not open) or "    error opening PATH: PROBLEM!" (not a regular file, too
// large, no memory, a short read), leaves the record with no frame data
// and no frames, and returns 0.
int32_t load_video(video_record *v, const char *path);
