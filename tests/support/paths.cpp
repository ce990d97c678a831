/*
 * Turns the folder macros set by the build into paths and loads files as bytes for the tests.
 */
#include "tests/support/paths.h"
#include <cstdio>
#include <sys/stat.h>

std::string source_dir() { return ORVALIS_SOURCE_DIR; }
std::string binary_dir() { return ORVALIS_BINARY_DIR; }
std::string media_dir() { return ORVALIS_MEDIA_DIR; }
std::string shared_dir() { return std::string(ORVALIS_SOURCE_DIR) + "/../shared"; }

std::string shared_modules_dir() {
    std::string dir = shared_dir() + "/modules";
    struct stat st;
    // A plain file named modules counts as absent too.
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

// An empty file and one that cannot be opened both give an empty vector.
std::vector<uint8_t> read_all(const std::string &path) {
    std::vector<uint8_t> out;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return out;
}
