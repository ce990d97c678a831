// The song generator: synthesises the instruments, composes the patterns and
// writes the show's song as a four-channel "M.K." module of exactly
// song_image_size bytes. Run by the build; the output is the same on every
// machine.
#include "assets/gen/song.h"
#include <cstdio>
#include <cstring>

// Slot 0 never reaches the file: the writer takes 1 to 31.
song_slot song_slots[32];
int8_t song_sample_data[song_sample_area];
song_cell song_cells[song_pattern_count][64][4];
uint8_t song_order[128];

static uint8_t song_image[song_image_size];

// Module words are big-endian whatever the build machine: 0x1234 becomes 12, then 34.
static void put_word(uint8_t *p, int32_t v) {
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

// Lays out header, patterns and sample data; returns 0 if anything is off.
static int song_write_image() {
    std::memset(song_image, 0, sizeof song_image);
    int32_t total = 0;
    for (int s = 1; s <= 31; s++) {
        const song_slot *sl = &song_slots[s];
        uint8_t *h = song_image + 20 + (s - 1) * 30;
        std::memcpy(h, sl->name, 22);
        // Lengths and loops are stored in two-byte words, so an odd byte count would lose its last
        // byte.
        put_word(h + 22, sl->length / 2);
        h[24] = 0;
        h[25] = (uint8_t)sl->volume;
        if (sl->loop_length > 0) {
            put_word(h + 26, sl->loop_start / 2);
            put_word(h + 28, sl->loop_length / 2);
        } else {
            put_word(h + 28, 1);  // one word: the usual "no loop"
        }
        // The file holds no sample offsets; a player adds up the lengths to find each start, so
        // used slots must lie back to back in slot order.
        if (sl->length > 0 && sl->offset != total) return 0;
        total += sl->length;
    }
    if (total != song_sample_area) return 0;
    song_image[950] = song_length;
    song_image[951] = 0;
    std::memcpy(song_image + 952, song_order, 128);
    std::memcpy(song_image + 1080, "M.K.", 4);
    uint8_t *p = song_image + song_header_size;
    for (int pat = 0; pat < song_pattern_count; pat++)
        for (int row = 0; row < 64; row++)
            for (int ch = 0; ch < 4; ch++, p += 4) {
                const song_cell *c = &song_cells[pat][row][ch];
                // Notes from 84 up count as no note and store period 0.
                int32_t period = c->note < 84 ? pt_period(0, c->note) : 0;
                // The sample number is split around the period: sample 0x12, period 428 (0x1AC),
                // effect 12 and param 0x20 give 11 AC 2C 20. A period above 4095 would spill into
                // the sample bits.
                p[0] = (uint8_t)((c->sample & 0xF0) | (period >> 8));
                p[1] = (uint8_t)period;
                p[2] = (uint8_t)(((c->sample & 15) << 4) | (c->effect & 15));
                p[3] = c->param;
            }
    std::memcpy(p, song_sample_data, song_sample_area);
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_song OUT.mod\n");
        return 1;
    }
    if (!song_make_samples()) {
        std::fprintf(stderr, "gen_song: the instruments do not fill the sample area exactly\n");
        return 1;
    }
    if (!song_compose()) {
        std::fprintf(stderr, "gen_song: a note of the score lies outside the period table\n");
        return 1;
    }
    if (!song_write_image()) {
        std::fprintf(stderr, "gen_song: inconsistent module layout\n");
        return 1;
    }
    // Opened only after all three steps succeed, so a failure there leaves an existing output
    // untouched.
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "gen_song: cannot open %s\n", argv[1]);
        return 1;
    }
    bool ok = std::fwrite(song_image, 1, sizeof song_image, f) == sizeof song_image;
    // Testing fclose first closes the file even after a short write, and a failed final flush
    // counts as an error.
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "gen_song: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
