// Runs a program's main function in-process with the given arguments and
// captures what it prints on stderr.
#pragma once
#include <string>
#include <vector>

int run_main(int (*main_fn)(int, char **), const char *name, std::vector<std::string> args, std::string *err = nullptr);
