/*
 * Compares whole arguments case-sensitively, so "-v" matches neither request; arg must not be
 * null.
 */
#include "util/version.h"
#include <cstring>

const char orvalis_version[] = ORVALIS_VERSION;

bool asks_usage(const char *arg) { return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0; }

bool asks_version(const char *arg) { return std::strcmp(arg, "-V") == 0 || std::strcmp(arg, "--version") == 0; }
