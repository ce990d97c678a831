// Reading a module file for the offline tools: the whole file in memory,
// zero guard bytes after it for the mixer, checked before it is loaded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t modfile_max_bytes = 64u << 20;

struct module_file {
    std::vector<uint8_t> bytes;  // size + pt_guardbytes (music/loader.h), the guard zero
    uint32_t size;
};

// Reads and checks the file; false with "PATH: problem" in err.
bool module_file_read(const std::string &path, module_file *m, std::string *err);
