#include "tests/support/paths.h"

std::string source_dir() { return ORVALIS_SOURCE_DIR; }
std::string binary_dir() { return ORVALIS_BINARY_DIR; }
std::string media_dir() { return ORVALIS_MEDIA_DIR; }
std::string shared_dir() { return std::string(ORVALIS_SOURCE_DIR) + "/../shared"; }
