// Where the tests find the sources, the build and the generated media.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string source_dir();  // the project's top folder
std::string binary_dir();  // the build folder
std::string media_dir();   // generated media of this build
std::string shared_dir();  // ../shared beside the project
// ../shared/modules, or "" where it is absent (a clone on its own): the
// tests that play real modules skip then.
std::string shared_modules_dir();

// The whole file, or nothing where it cannot be read.
std::vector<uint8_t> read_all(const std::string &path);
