// The ten one-bit clips. The player shows frames 0, 2, 4, ... and then the
// odd frames backwards (m(k) = 2k, or 2n - 2k - 1 past the end), so each
// scene is drawn as a smooth loop over steps k = 0 .. n-1 and step k is
// stored as the frame m(k): played back and forth it moves without a jump.
#include "assets/gen/media.h"
#include "assets/assets.h"
#include <cstring>

typedef void (*gm_scene)(uint8_t *frame, int32_t k, int32_t n);

const gm_scene gm_clip_scenes[10] = {
    scene_walker, scene_cube,  scene_rings,   scene_spiral,   scene_ball,
    scene_blobs,  scene_birds, scene_caption, scene_fountain, scene_terrain,
};

uint8_t gm_frame[gm_w * gm_h];

// The loop step shown as stored frame f of an n-frame clip.
int32_t gm_step_of_frame(int32_t f, int32_t n) { return (f & 1) ? n - (f + 1) / 2 : f / 2; }

// Packs a frame: bit k of byte b of a row is pixel 8b + k.
static void pack(const uint8_t *frame, uint8_t *out) {
    for (int32_t i = 0; i < video_frame_bytes; i++) {
        uint8_t v = 0;
        for (int32_t k = 0; k < 8; k++)
            if (frame[i * 8 + k]) v |= (uint8_t)(1 << k);
        out[i] = v;
    }
}

bool gm_make_clips(uint8_t *bits) {
    if (!scene_caption_prepare()) return false;
    uint8_t *out = bits;
    for (int32_t c = 0; c < 10; c++) {
        int32_t n = video_clip_frames[c];
        for (int32_t f = 0; f < n; f++) {
            gm_clear(gm_frame);
            gm_clip_scenes[c](gm_frame, gm_step_of_frame(f, n), n);
            pack(gm_frame, out);
            out += video_frame_bytes;
        }
    }
    return true;
}
