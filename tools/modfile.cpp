/*
 * Collects a file in 64 KiB chunks, then pads the bytes and runs pt_checkmod on them; m is
 * complete only when the result is true.
 */
#include "tools/modfile.h"
#include "music/loader.h"
#include "music/modcheck.h"
#include <cerrno>
#include <cstdio>
#include <cstring>

bool module_file_read(const std::string &path, module_file *m, std::string *err) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *err = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    m->bytes.clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Tested before the append, so the buffer never passes the cap; exactly 67108864 bytes
        // still fit.
        if (m->bytes.size() + got > modfile_max_bytes) {
            std::fclose(f);
            *err = path + ": too large to be a module (over 64 MiB)";
            return false;
        }
        m->bytes.insert(m->bytes.end(), chunk, chunk + got);
    }
    bool read_error = std::ferror(f) != 0;
    // fclose may change errno, so the value is kept for the message.
    int saved = errno;
    std::fclose(f);
    if (read_error) {
        *err = path + ": cannot read: " + std::strerror(saved);
        return false;
    }
    // Taken before the padding, so size counts the file's bytes alone.
    m->size = (uint32_t)m->bytes.size();
    m->bytes.resize(m->bytes.size() + pt_guardbytes, 0);
    if (!pt_checkmod(m->bytes.data(), m->size)) {
        *err = path + ": " + pt_errorstr;
        return false;
    }
    return true;
}
