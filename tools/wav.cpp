#include "tools/wav.h"
#include <cerrno>
#include <cstring>

static void put16(uint8_t *p, uint32_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }
static void put32(uint8_t *p, uint32_t v) { put16(p, v & 0xFFFF); put16(p + 2, v >> 16); }

static void wav_header(uint8_t *h, int32_t rate, int32_t bits, uint32_t data_bytes) {
    uint32_t block = (uint32_t)bits / 8;
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);          // PCM
    put16(h + 22, 1);          // mono
    put32(h + 24, (uint32_t)rate);
    put32(h + 28, (uint32_t)rate * block);
    put16(h + 32, block);
    put16(h + 34, (uint32_t)bits);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

bool wav_open(wav_writer *w, const std::string &path, int32_t rate, int32_t bits, std::string *err) {
    w->path = path;
    w->part_path = path + ".part";
    w->rate = rate;
    w->bits = bits;
    w->data_bytes = 0;
    w->failed = false;
    w->file = std::fopen(w->part_path.c_str(), "wb");
    if (!w->file) {
        *err = "cannot write " + w->part_path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t h[44];
    wav_header(h, rate, bits, 0);
    wav_write(w, h, sizeof h);
    w->data_bytes = 0;
    return true;
}

void wav_write(wav_writer *w, const void *data, size_t bytes) {
    if (w->failed) return;
    if (std::fwrite(data, 1, bytes, w->file) != bytes) w->failed = true;
    w->data_bytes += bytes;
}

bool wav_close(wav_writer *w, std::string *err) {
    // RIFF sizes are 32-bit; a longer render keeps what fits.
    uint32_t size = w->data_bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : (uint32_t)w->data_bytes;
    uint8_t h[44];
    wav_header(h, w->rate, w->bits, size);
    if (w->data_bytes & 1) {
        uint8_t pad = 0;
        if (std::fwrite(&pad, 1, 1, w->file) != 1) w->failed = true;
    }
    if (!w->failed && (std::fseek(w->file, 0, SEEK_SET) != 0 || std::fwrite(h, 1, 44, w->file) != 44))
        w->failed = true;
    int saved = errno;
    if (std::fclose(w->file) != 0) w->failed = true, saved = errno;
    w->file = nullptr;
    if (w->failed) {
        *err = "cannot write " + w->part_path + ": " + std::strerror(saved);
        std::remove(w->part_path.c_str());
        return false;
    }
    if (std::rename(w->part_path.c_str(), w->path.c_str()) != 0) {
        *err = "cannot rename " + w->part_path + " to " + w->path + ": " + std::strerror(errno);
        std::remove(w->part_path.c_str());
        return false;
    }
    return true;
}

void wav_abandon(wav_writer *w) {
    if (w->file) std::fclose(w->file);
    w->file = nullptr;
    std::remove(w->part_path.c_str());
}
