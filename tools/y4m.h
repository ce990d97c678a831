// A YUV4MPEG2 writer for grey 320x240 frames at 25 per second, the stream
// video encoders read from a pipe; written through tools/outfile.h, so "-"
// is standard output and a regular file appears only when complete.
#pragma once
#include "tools/outfile.h"
#include <cstdint>
#include <string>

constexpr int32_t y4m_width = 320, y4m_height = 240;
constexpr int32_t y4m_frame_bytes = y4m_width * y4m_height;

struct y4m_writer {
    out_file out;  // out.error: errno of the first failed write, 0 while all is well
    int64_t frames;
};

// Opens the output (see out_open) and writes the stream header; false with
// a message in err.
bool y4m_open(y4m_writer *w, const std::string &path, std::string *err);
// One frame of y4m_frame_bytes grey levels, row-major.
void y4m_write_frame(y4m_writer *w, const uint8_t *grey);
// Flushes and closes (renaming into place); false with a message.
bool y4m_close(y4m_writer *w, std::string *err);
// Closes, keeping whatever was there before.
void y4m_abandon(y4m_writer *w);
