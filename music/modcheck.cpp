// The checking step for outside module images; see modcheck.h.
#include "music/modcheck.h"
#include "music/loader.h"
#include <cstdio>

char pt_checktext[160];

static int check_fail(const char *what) {
    std::snprintf(pt_checktext, sizeof pt_checktext, "pt_checkmod error: %s!", what);
    pt_errorstr = pt_checktext;
    return 0;
}

static uint32_t header_word(const uint8_t *at) { return (uint32_t)at[0] << 8 | at[1]; }

static void put_header_word(uint8_t *at, uint32_t w) {
    at[0] = (uint8_t)(w >> 8);
    at[1] = (uint8_t)w;
}

// Shortens sample data that runs past the image and pulls loops back inside
// their sample; returns the offset after the sample's data.
static uint64_t fit_sample(uint8_t *header, uint64_t ofs, uint32_t size) {
    uint64_t len = (uint64_t)header_word(header + 22) * 2;
    uint64_t present = ofs < size ? size - ofs : 0;
    if (len > present) {
        len = present & ~(uint64_t)1;
        put_header_word(header + 22, (uint32_t)(len / 2));
    }
    uint64_t loopstart = (uint64_t)header_word(header + 26) * 2;
    uint64_t looplen = (uint64_t)header_word(header + 28) * 2;
    if (loopstart + looplen > len) {
        if (loopstart < len) {
            put_header_word(header + 28, (uint32_t)((len - loopstart) / 2));
        } else {
            // Nothing of the loop is left: one word is the "no loop" length.
            put_header_word(header + 26, 0);
            put_header_word(header + 28, 1);
        }
    }
    return ofs + len;
}

int pt_checkmod(uint8_t *image, uint32_t size) {
    char what[120];
    if (size < 1084) {
        std::snprintf(what, sizeof what, "image of %u bytes is too short for a module header (1084 bytes)",
                      (unsigned)size);
        return check_fail(what);
    }
    int32_t channels = pt_tagchannels(image + 1080);
    if (channels == 0) {
        char tag[5] = {0};
        for (int i = 0; i < 4; i++) {
            uint8_t c = image[1080 + i];
            tag[i] = c >= 32 && c < 127 ? (char)c : '?';
        }
        std::snprintf(what, sizeof what, "unknown module type \"%s\"", tag);
        return check_fail(what);
    }
    // The per-channel tables hold 32 entries.
    if (channels > 32) {
        std::snprintf(what, sizeof what, "%d channels, more than 32", (int)channels);
        return check_fail(what);
    }
    if (image[950] > 128) {
        std::snprintf(what, sizeof what, "song length %d above 128", image[950]);
        return check_fail(what);
    }
    int last = 0;
    for (int i = 0; i < 128; i++) {
        int p = image[952 + i];
        if (p > 127) {
            std::snprintf(what, sizeof what, "order entry %d names pattern %d, above 127", i, p);
            return check_fail(what);
        }
        if (p > last) last = p;
    }
    uint64_t patbytes = (uint64_t)channels * 256;
    uint64_t end = 1084 + (uint64_t)(last + 1) * patbytes;
    if (end > size) {
        std::snprintf(what, sizeof what, "image of %u bytes is too short for its %d patterns (%llu bytes)",
                      (unsigned)size, last + 1, (unsigned long long)end);
        return check_fail(what);
    }
    // Only the song's positions and the restart position are ever played
    // (the player keeps to them), so patterns named only by the rest of the
    // order list may hold anything: several trackers leave junk there.
    bool played[128] = {false};
    for (int i = 0; i < image[950]; i++) played[image[952 + i]] = true;
    played[image[952 + (image[951] > 126 ? 0 : image[951])]] = true;
    for (int p = 0; p <= last; p++) {
        if (!played[p]) continue;
        const uint8_t *pat = image + 1084 + p * patbytes;
        for (int c = 0; c < channels * 64; c++) {
            const uint8_t *cell = pat + c * 4;
            int s = (cell[0] & 0xF0) + (cell[2] >> 4);
            if (s > 31) {
                std::snprintf(what, sizeof what, "pattern %d row %d channel %d names sample %d, above 31", p,
                              c / channels, c % channels, s);
                return check_fail(what);
            }
        }
    }
    for (int s = 1; s < 32; s++) end = fit_sample(image + 20 + (s - 1) * 30, end, size);
    return 1;
}
