// The program's version, one for the show, the tools and the scripts: the
// build takes it from the project's version in the top CMakeLists.txt.
#pragma once

extern const char orvalis_version[];  // "MAJOR.MINOR.PATCH"
