// A minimal WAV writer for mono PCM: 16-bit signed or 8-bit unsigned, through
// tools/outfile.h. Where the output can seek (a regular file) the sizes in
// the header are patched when it is closed; a stream (a pipe, a device,
// standard output) carries the sizes 0xFFFFFFFF that readers take as "up to
// the end of the stream".
#pragma once
#include "tools/outfile.h"
#include <cstdint>
#include <string>

struct wav_writer {
    out_file out;
    int32_t rate, bits;
    uint64_t data_bytes;
};

// Opens the output (see out_open; input: a file it must not be, or null)
// and writes the header; false with a message in err on failure.
bool wav_open(wav_writer *w, const std::string &path, const char *input, int32_t rate, int32_t bits, std::string *err);
void wav_write(wav_writer *w, const void *data, size_t bytes);
// Pads, patches the sizes where it can, closes; false with a message.
bool wav_close(wav_writer *w, std::string *err);
// Closes and removes the temporary file.
void wav_abandon(wav_writer *w);
