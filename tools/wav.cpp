/*
 * Writes mono PCM WAV files whose length is known only at the end. wav_open puts out a provisional
 * header, wav_write appends data and counts its bytes, and wav_close pads the data, fills in the
 * sizes and closes the output; wav_abandon gives it up instead.
 */
#include "tools/wav.h"
#include <cstring>

static void put16(uint8_t *p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
static void put32(uint8_t *p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

static void wav_header(uint8_t *h, int32_t rate, int32_t bits, uint32_t riff_bytes, uint32_t data_bytes) {
    uint32_t block = (uint32_t)bits / 8;
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, riff_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 1);  // mono
    put32(h + 24, (uint32_t)rate);
    put32(h + 28, (uint32_t)rate * block);
    put16(h + 32, block);
    put16(h + 34, (uint32_t)bits);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

bool wav_open(wav_writer *w, const std::string &path, const char *input, int32_t rate, int32_t bits, std::string *err) {
    w->rate = rate;
    w->bits = bits;
    w->data_bytes = 0;
    if (!out_open(&w->out, path, input, err)) return false;
    uint8_t h[44];
    // Both sizes hold the 32-bit maximum until wav_close, and keep it if out.start is negative
    // there.
    wav_header(h, rate, bits, 0xFFFFFFFFu, 0xFFFFFFFFu);
    out_write(&w->out, h, sizeof h);
    return true;
}

void wav_write(wav_writer *w, const void *data, size_t bytes) {
    out_write(&w->out, data, bytes);
    w->data_bytes += bytes;
}

bool wav_close(wav_writer *w, std::string *err) {
    if (w->data_bytes & 1) {
        uint8_t pad = 0;
        out_write(&w->out, &pad, 1);
    }
    // RIFF sizes are 32-bit; a longer render keeps what fits.
    uint32_t size = w->data_bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : (uint32_t)w->data_bytes;
    if (w->out.start >= 0) {
        uint8_t h[44];
        // 36 is the header after its first 8 bytes. With 5 data bytes the RIFF size is 42, pad
        // included, and the data size stays 5.
        wav_header(h, w->rate, w->bits, 36 + size + (size & 1), size);
        out_patch(&w->out, 0, h, sizeof h);
    }
    return out_close(&w->out, err);
}

void wav_abandon(wav_writer *w) { out_abandon(&w->out); }
