#include "tests/support/paths.h"
#include <sys/stat.h>

std::string source_dir() { return ORVALIS_SOURCE_DIR; }
std::string binary_dir() { return ORVALIS_BINARY_DIR; }
std::string media_dir() { return ORVALIS_MEDIA_DIR; }
std::string shared_dir() { return std::string(ORVALIS_SOURCE_DIR) + "/../shared"; }

std::string shared_modules_dir() {
    std::string dir = shared_dir() + "/modules";
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}
