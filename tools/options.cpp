/*
 * Reads option values with strtol and strtod, and stores a result only after every check has
 * passed. All refusals go through option_refused, whose constant false becomes the parser's own
 * result.
 */
#include "tools/options.h"
#include "util/version.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>

bool option_info(const char *tool, const char *text, const char *usage) {
    if (asks_usage(text)) {
        std::fputs(usage, stdout);
        return true;
    }
    if (asks_version(text)) {
        std::printf("%s %s\n", tool, orvalis_version);
        return true;
    }
    return false;
}

static bool option_refused(const char *tool, const char *option, const char *text, const char *what) {
    std::fprintf(stderr, "%s: %s needs %s, not %s\n", tool, option, what, text);
    return false;
}

bool option_int(const char *tool, const char *option, const char *text, int32_t lo, int32_t hi, const char *what,
                int32_t *out) {
    char *end;
    // Overflow shows only in errno, so an old value must not linger here and refuse a good number.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // "12x" stops at the x and is refused. The range is tested as a long, before the narrowing
    // cast.
    if (errno || end == text || *end || v < lo || v > hi) return option_refused(tool, option, text, what);
    *out = (int32_t)v;
    return true;
}

bool option_number(const char *tool, const char *option, const char *text, double lo, double hi, bool above_lo,
                   const char *what, double *out) {
    char *end;
    errno = 0;
    double v = std::strtod(text, &end);
    // The tests are negated because any comparison with NaN is false.
    if (errno || end == text || *end || !(above_lo ? v > lo : v >= lo) || !(v <= hi))
        return option_refused(tool, option, text, what);
    *out = v;
    return true;
}
