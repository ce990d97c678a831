// Option values on the tools' command lines. Each parse takes the whole text
// as one number; when it is not a number in range it prints
// "TOOL: OPTION needs WHAT, not TEXT" on standard error, leaves *out as it
// was and returns false, and the tool exits with status 2.
#pragma once
#include <cstdint>

// True when text asks for the tool's usage (-h or --help) or its version (-V
// or --version): prints usage, or "TOOL VERSION", on standard output, and the
// tool exits with status 0.
bool option_info(const char *tool, const char *text, const char *usage);

// A whole decimal number from lo to hi.
bool option_int(const char *tool, const char *option, const char *text, int32_t lo, int32_t hi, const char *what,
                int32_t *out);

// A decimal number (as strtod reads it) at most hi, and above lo when
// above_lo, else at least lo. Infinities and NaN never pass.
bool option_number(const char *tool, const char *option, const char *text, double lo, double hi, bool above_lo,
                   const char *what, double *out);
