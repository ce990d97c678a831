#include "demo/blit.h"
#include "demo/frame.h"
#include <cstring>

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

void blit_frame_scaled(const uint8_t *frame, uint8_t *pixels, int32_t pitch, int32_t scale) {
    const size_t row_bytes = (size_t)frame_width * (size_t)scale * 2;
    for (int32_t r = 0; r < frame_height; r++) {
        uint8_t *first = pixels + (r + letterbox_top) * scale * pitch;
        uint16_t *out = (uint16_t *)first;
        const uint8_t *src = frame + r * frame_width;
        for (int32_t x = 0; x < frame_width; x++) {
            uint16_t c = palette_table[src[x]];
            for (int32_t k = 0; k < scale; k++) *out++ = c;
        }
        // The other rows of the block are copies of the first.
        for (int32_t k = 1; k < scale; k++) std::memcpy(first + k * pitch, first, row_bytes);
    }
}

void init_palette_rgb565(int32_t step, int32_t offset) {
    for (int32_t g = 0; g < 256; g++) {
        uint32_t c = (uint32_t)palette_level(g, step, offset);
        palette_table[g] = (uint16_t)((c >> 3) << 11 | (c >> 2) << 5 | (c >> 3));
    }
}
