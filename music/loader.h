// The module loader: reads a ProTracker module lying in memory into the
// player's tables, converts its patterns in place and registers its samples
// through the sound slots. Nothing is copied; the image must stay in memory,
// writable, while the song plays, and can be loaded only once.
//
// Images from outside must pass pt_checkmod (music/modcheck.h) first: the
// loader itself never compares its reads with the image's length.
#pragma once
#include <cstdint>
#include <vector>

// Per-sample tables; entries 1..31 are filled.
extern int32_t pt_slen[32];      // length in bytes
extern int32_t pt_loops[32];     // loop start in bytes
extern int32_t pt_loope[32];     // loop length in bytes (not its end)
extern int32_t pt_svol[32];      // default volume 0..64
extern uint8_t pt_finetune[32];  // period table row 0..15

extern uint8_t pt_songlen;         // order entries played
extern int32_t pt_repstart;        // restart position 0..126
extern uint8_t pt_order[128];      // pattern per song position
extern char pt_modid[5];           // tag, zero-terminated
extern int32_t pt_channels;        // 0 after an unknown tag
extern uint8_t pt_lastpattern;     // highest pattern in the whole order list
extern uint8_t *pt_patterns[128];  // converted patterns inside the image
extern const char *pt_errorstr;    // set only on failure

// Tag table, searched in order; the "STOP" row ends the search.
constexpr int pt_tagcount = 22;
extern const char pt_modtags[pt_tagcount][5];
extern const int32_t pt_modchannels[pt_tagcount];

// The read cursor.
extern uint8_t *rb_src;
extern int32_t rb_ofs;
uint32_t rb_getword();  // big-endian, advances 2
uint32_t rb_getbyte();  // advances 1
void rb_skip(int32_t n);

// Channel count of a tag (4 bytes), 0 when unknown or "STOP".
int32_t pt_tagchannels(const uint8_t *tag);

// Rewrites pt_channels x 64 stored cells into the converted form:
// sample, note index (84 = none), effect, parameter.
void pt_convertpattern(uint8_t *pattern);

// 1 on success; 0 for an unknown tag, with pt_errorstr set.
int pt_takemod(uint8_t *image);

// Every loader global back to the value a fresh process starts with: the
// sample, order and pattern tables zero (no pattern pointers), no tag, no
// channels, no error, the read cursor on nothing. The tag table stays.
void pt_loader_reset();

// Zero bytes a module image needs after its last byte: its samples are
// registered where they lie, and the mixer reads up to two bytes past a
// sample's length (sound/slots.h), which for the last sample lie beyond
// the image. The embedded song carries its own.
constexpr uint32_t pt_guardbytes = 2;

// A writable copy of size bytes of a module image followed by
// pt_guardbytes zero bytes, for loading (which converts it in place) while
// the original stays untouched.
std::vector<uint8_t> pt_guardedcopy(const uint8_t *image, uint32_t size);
