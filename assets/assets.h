// The media linked into the executable: the ten one-bit clips and their
// records, the tunnel texture, the lettering image with its strip rows, and
// the song. Nothing is read from disk at run time.
#pragma once
#include <cstdint>

// One animation: frame_count frames of 8000 bytes (200 rows of 40 bytes,
// bit k of byte b is pixel 8b + k, least significant bit leftmost).
struct video_record {
    float position;         // playback position in frames, fractional
    const char *name;       // empty for every embedded clip
    const uint8_t *frames;  // frame i starts at byte 8000 * i
    int32_t frame_count;
};

constexpr int32_t video_frame_bytes = 8000;
constexpr int32_t video_clip_frames[10] = {63, 35, 10, 20, 45, 80, 80, 80, 80, 80};
constexpr int32_t video_total_frames = 573;

extern video_record videot[10];
extern int32_t nvid;
// The records' playback positions are the catalogue's only changing state:
// every record back at position 0.0, as the program starts.
void videot_reset();

// Grey TGA images held whole: 18-byte header, pixels, 26-byte footer.
constexpr int32_t tga_header_bytes = 18;
constexpr int32_t texture_width = 256, texture_height = 256;
constexpr int32_t texture_size = 65580;
constexpr int32_t texts_width = 207, texts_height = 337;
constexpr int32_t texts_size = 69803;
extern const uint8_t texture[texture_size];
extern const uint8_t texts[texts_size];

// Strip s of the lettering covers image rows text_strip_rows[s] up to,
// but not including, text_strip_rows[s + 1].
constexpr int32_t text_strip_count = 11;
constexpr int32_t text_strip_row_values[12] = {0, 33, 60, 88, 124, 148, 178, 203, 230, 264, 302, 335};
extern const int32_t text_strip_rows[12];  // holds text_strip_row_values

// All clip frames back to back, in record order.
extern const uint8_t orvalis_clips[video_total_frames * video_frame_bytes];

// The song, converted in place by the loader. At least two zero bytes
// follow it in memory.
constexpr int32_t formula3_size = 731764;
extern uint8_t formula3[formula3_size];
