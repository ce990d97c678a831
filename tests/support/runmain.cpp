/*
 * Puts name in front as argv[0] and points argv at the strings in args, which must not be resized
 * until main_fn returns.
 */
#include "tests/support/runmain.h"
#include <gtest/gtest.h>

int run_main(int (*main_fn)(int, char **), const char *name, std::vector<std::string> args, std::string *err) {
    args.insert(args.begin(), name);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    int rc = main_fn((int)argv.size(), argv.data());
    std::string e = ::testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return rc;
}
