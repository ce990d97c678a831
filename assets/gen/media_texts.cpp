// The lettering image: eleven strips of anti-aliased words, each as large as
// fits inside its strip's rows (one blank row above and below) and inside
// the columns its placements on screen allow, starting at the first of them.
#include "assets/gen/media.h"
#include "assets/assets.h"

struct gm_strip_words {
    const char *text;
    int32_t first_col, last_col;  // inked columns allowed
};

const gm_strip_words gm_strips[text_strip_count] = {
    {"Orvalis", 3, 189},  // the title
    {"Quorlane", 4, 78},  // one maker group
    {"Vrel", 4, 46},      // the other group, short form
    {"Whoa!", 3, 83},     // an exclamation
    {"Nimbrel", 4, 65},   // four handles
    {"Wendlemoth", 3, 138},   {"Quib", 3, 47},
    {"Pirrin", 3, 66},        {"no signal", 3, 147},  // three phrases
    {"still moving", 3, 178}, {"back and forth", 4, 205},
};

bool gm_make_texts(uint8_t *pixels) {
    for (int32_t s = 0; s < text_strip_count; s++) {
        int32_t top = text_strip_row_values[s] + 1,
                height = text_strip_row_values[s + 1] - text_strip_row_values[s] - 2;
        const gm_strip_words &w = gm_strips[s];
        int32_t width = w.last_col - w.first_col + 1;
        // Centred vertically, flush with the first allowed column.
        if (!gm_font_fit(pixels, texts_width, texts_height, w.text, width, height, w.first_col, top, false))
            return false;
    }
    return true;
}
