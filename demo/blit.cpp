#include "demo/blit.h"
#include "demo/frame.h"

uint16_t palette_table[256];

int32_t palette_level(int32_t g, int32_t step, int32_t offset) {
    int32_t c = g * step - offset;
    return c < 0 ? 0 : c > 255 ? 255 : c;
}

void blit_frame(const uint8_t *frame, uint8_t *pixels, int32_t pitch) {
    for (int32_t r = 0; r < frame_height; r++) {
        uint16_t *row = (uint16_t *)(pixels + (r + letterbox_top) * pitch);
        const uint8_t *src = frame + r * frame_width;
        for (int32_t x = 0; x < frame_width; x++) row[x] = palette_table[src[x]];
    }
}
