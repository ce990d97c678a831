// Writing RGB pictures as PNG files (libpng; stored, uncompressed data in
// builds without it), through tools/outfile.h.
#pragma once
#include <cstdint>
#include <string>

// rgb: width x height pixels of 3 bytes. false with a message in err, and
// then nothing is left under path or any other name.
bool png_write_rgb(const std::string &path, const uint8_t *rgb, int32_t width, int32_t height, std::string *err);
