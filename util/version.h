// The program's version, one for the show, the tools and the scripts: the
// build takes it from the project's version in the top CMakeLists.txt. And
// the spellings of the two requests every program answers instead of
// running: its usage and its version.
#pragma once

extern const char orvalis_version[];  // "MAJOR.MINOR.PATCH"

bool asks_usage(const char *arg);    // "-h" or "--help"
bool asks_version(const char *arg);  // "-V" or "--version"
