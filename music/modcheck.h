// The checking step for module images that come from outside (files): it
// compares every read the loader and the player will make with the image's
// length before pt_takemod touches anything.
//
// Guard bytes: the mixer reads up to two bytes past a sample's end (the byte
// at a loop end equal to the length, and one more when interpolating). Inside
// an image those are the next sample's bytes; after the last sample they lie
// past the image. A caller must therefore hold the image in a buffer with at
// least two readable bytes (zeros) after `size`.
#pragma once
#include <cstdint>

// Text of the last rejection; pt_errorstr points here after a failure.
extern char pt_checktext[160];

// 1 when the image is safe to load and play; 0 with pt_errorstr set when it
// is too short for its header or patterns, has an unknown tag, more than 32
// channels, a song length above 128, an order entry above 127 or a cell
// naming a sample above 31 in a pattern that the song plays (one of its
// positions or the restart position). Sample data running past the end is made safe
// by shortening that sample's header in the image to the bytes present, and
// every loop is kept within its sample's length.
int pt_checkmod(uint8_t *image, uint32_t size);
