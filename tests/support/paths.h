// Where the tests find the sources, the build and the generated media.
#pragma once
#include <string>

std::string source_dir();   // the project's top folder
std::string binary_dir();   // the build folder
std::string media_dir();    // generated media of this build
std::string shared_dir();   // ../shared beside the project
