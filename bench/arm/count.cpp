/*
 * Marks an interval's two ends and prints its label.
 */
#include "bench/arm/count.h"
#include <cstdio>

extern "C" [[gnu::noipa]] void count_begin() { __asm__ volatile("" ::: "memory"); }

extern "C" [[gnu::noipa]] void count_end() { __asm__ volatile("nop" ::: "memory"); }

void count_end_as(const char *label) {
    // Ends first, so printf's instructions stay uncounted.
    count_end();
    std::printf("interval %s\n", label);
}
