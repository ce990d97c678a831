/*
 * Emits a text header once, then a marker and raw pixels per frame; writes go unchecked here, so
 * failures surface only at y4m_close.
 */
#include "tools/y4m.h"

// Full range: grey 0 is black and 255 white, as on the screen.
static const char y4m_header[] = "YUV4MPEG2 W320 H240 F25:1 Ip A1:1 Cmono XCOLORRANGE=FULL\n";

bool y4m_open(y4m_writer *w, const std::string &path, std::string *err) {
    w->frames = 0;
    if (!out_open(&w->out, path, nullptr, err)) return false;
    // The - 1 keeps the string's terminating NUL out of the stream.
    out_write(&w->out, y4m_header, sizeof y4m_header - 1);
    return true;
}

void y4m_write_frame(y4m_writer *w, const uint8_t *grey) {
    out_write(&w->out, "FRAME\n", 6);
    out_write(&w->out, grey, y4m_frame_bytes);
    w->frames++;
}

bool y4m_close(y4m_writer *w, std::string *err) { return out_close(&w->out, err); }

void y4m_abandon(y4m_writer *w) { out_abandon(&w->out); }
