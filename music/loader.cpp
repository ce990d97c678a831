// The module loader: header fields, tag lookup, in-place pattern conversion
// and sample registration, in the order the sound device expects.
#include "music/loader.h"
#include "music/periods.h"
#include "sound/slots.h"
#include <algorithm>
#include <cstring>

int32_t pt_slen[32], pt_loops[32], pt_loope[32], pt_svol[32];
uint8_t pt_finetune[32];
uint8_t pt_songlen;
int32_t pt_repstart;
uint8_t pt_order[128];
char pt_modid[5];
int32_t pt_channels;
uint8_t pt_lastpattern;
uint8_t *pt_patterns[128];
const char *pt_errorstr;

// Left column of the tag table top to bottom, then the right column.
const char pt_modtags[pt_tagcount][5] = {
    "2CHN", "4CHN", "M.K.", "M!K!", "FLT4", "FLT8", "OCTA", "6CHN", "8CHN", "10CH", "12CH",
    "14CH", "16CH", "18CH", "20CH", "22CH", "24CH", "26CH", "28CH", "30CH", "32CH", "STOP",
};
const int32_t pt_modchannels[pt_tagcount] = {
    2, 4, 4, 4, 4, 8, 8, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 0,
};

uint8_t *rb_src;
int32_t rb_ofs;

uint32_t rb_getword() {
    uint32_t w = (uint32_t)rb_src[rb_ofs] << 8 | rb_src[rb_ofs + 1];
    rb_ofs += 2;
    return w;
}

uint32_t rb_getbyte() { return rb_src[rb_ofs++]; }

void rb_skip(int32_t n) { rb_ofs += n; }

void pt_loader_reset() {
    int32_t *samples[] = {pt_slen, pt_loops, pt_loope, pt_svol};
    for (int32_t *a : samples) std::fill_n(a, 32, 0);
    std::fill_n(pt_finetune, 32, 0);
    pt_songlen = 0;
    pt_repstart = 0;
    std::fill_n(pt_order, 128, 0);
    std::fill_n(pt_modid, 5, 0);
    pt_channels = 0;
    pt_lastpattern = 0;
    std::fill_n(pt_patterns, 128, nullptr);
    pt_errorstr = nullptr;
    rb_src = nullptr;
    rb_ofs = 0;
}

std::vector<uint8_t> pt_guardedcopy(const uint8_t *image, uint32_t size) {
    // One block of exactly this size: under the sanitizers a read past the
    // guard is caught, not hidden by spare capacity.
    std::vector<uint8_t> copy((size_t)size + pt_guardbytes, 0);
    // memcpy must not be given a null pointer even for zero bytes, so an empty image skips the
    // copy and yields only the guard.
    if (size) std::memcpy(copy.data(), image, size);
    return copy;
}

int32_t pt_tagchannels(const uint8_t *tag) {
    int i = 0;
    while (std::memcmp(pt_modtags[i], "STOP", 4) != 0 && std::memcmp(pt_modtags[i], tag, 4) != 0) i++;
    // Running into the STOP row gives its count of 0, so an unknown tag needs no case of its own;
    // that row must stay last in both tables.
    return pt_modchannels[i];
}

// Note index of a stored 12-bit period: the first row-0 entry not above it.
static int32_t pt_periodnote(uint32_t period) {
    // A period of 0, as in a cell without a note, is below the table's entries, so j runs on to
    // pt_nonote.
    int32_t j = 0;
    while (j < pt_nonote && period < pt_periodtable[j]) j++;
    return j;
}

void pt_convertpattern(uint8_t *pattern) {
    for (int32_t c = 0; c < pt_channels * 64; c++) {
        uint8_t *cell = pattern + c * 4;
        // The stored fields straddle bytes, so all three are read before any is overwritten. Bytes
        // 11 AC 2C 40 (hex) give sample 10 + 2 = 12 hex (18), period 1AC hex (428) and effect C;
        // the parameter 40 stays where it is.
        uint32_t b0 = cell[0], b1 = cell[1], b2 = cell[2];
        cell[0] = (uint8_t)((b0 & 0xF0) + (b2 >> 4));
        cell[1] = (uint8_t)pt_periodnote((b0 & 15) << 8 | b1);
        cell[2] = (uint8_t)(b2 & 15);
    }
}

int pt_takemod(uint8_t *image) {
    rb_src = image;
    rb_ofs = 0;
    rb_skip(20);
    for (int s = 1; s < 32; s++) {
        rb_skip(22);
        // Lengths and loop points are stored in 16-bit words, hence the doubling to bytes.
        pt_slen[s] = (int32_t)rb_getword() * 2;
        pt_finetune[s] = (uint8_t)(rb_getbyte() & 15);
        pt_svol[s] = (int32_t)rb_getbyte();
        if (pt_svol[s] > 64) pt_svol[s] = 64;
        pt_loops[s] = (int32_t)rb_getword() * 2;
        pt_loope[s] = (int32_t)rb_getword() * 2;
    }
    pt_songlen = (uint8_t)rb_getbyte();
    pt_repstart = (int32_t)rb_getbyte();
    // pt_checkmod picks the restart pattern by the same bound; if the two differed, a pattern it
    // had not checked could be played.
    if (pt_repstart > 126) pt_repstart = 0;
    for (int i = 0; i < 128; i++) pt_order[i] = (uint8_t)rb_getbyte();
    pt_modid[4] = 0;
    for (int i = 0; i < 4; i++) pt_modid[i] = (char)rb_getbyte();

    // The count must be known before the patterns: it sets how many cells are converted and how
    // far the cursor moves.
    pt_channels = pt_tagchannels((const uint8_t *)pt_modid);
    if (pt_channels == 0) {
        pt_errorstr = "pt_takemod error: unknown module type!";
        return 0;
    }

    pt_lastpattern = 0;
    // All 128 entries count, even those past pt_songlen, because the sample data begins after the
    // highest pattern named anywhere.
    for (int i = 0; i < 128; i++)
        if (pt_order[i] > pt_lastpattern) pt_lastpattern = pt_order[i];
    for (int p = 0; p <= pt_lastpattern; p++) {
        pt_patterns[p] = rb_src + rb_ofs;
        pt_convertpattern(pt_patterns[p]);
        // 64 rows of 4-byte cells: 1024 bytes for 4 channels.
        rb_skip(pt_channels * 256);
    }

    for (int s = 1; s < 32; s++) {
        if (pt_slen[s] == 0) continue;
        // The slot takes the loop's end, not its length. A stored loop length of one word (2
        // bytes) means no loop, so the flag is set from 4 bytes up.
        sd_getsample(s, (const int8_t *)(rb_src + rb_ofs), (uint32_t)pt_slen[s], (uint32_t)pt_loops[s],
                     (uint32_t)(pt_loops[s] + pt_loope[s]), (uint32_t)pt_loope[s] >= 3 ? 1 : 0);
        rb_skip(pt_slen[s]);
    }
    sd_setactivechannels(pt_channels);
    return 1;
}
