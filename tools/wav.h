// A minimal WAV writer for mono PCM: 16-bit signed or 8-bit unsigned.
// The file is written under a temporary name and renamed into place when
// it is closed, so a failed run never leaves a half-written file behind
// in place of an older one.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct wav_writer {
    FILE *file;
    std::string path, part_path;
    int32_t rate, bits;
    uint64_t data_bytes;
    bool failed;
};

// Opens path + ".part" for writing; false with a message in err on failure.
bool wav_open(wav_writer *w, const std::string &path, int32_t rate, int32_t bits, std::string *err);
void wav_write(wav_writer *w, const void *data, size_t bytes);
// Patches the sizes, closes and renames into place; false with a message.
bool wav_close(wav_writer *w, std::string *err);
// Closes and removes the temporary file.
void wav_abandon(wav_writer *w);
