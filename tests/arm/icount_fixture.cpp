// A static ARM program with intervals of known instruction counts for the
// counter's own test: an empty interval, a loop of 2 instructions per turn
// run 100 and 1000 times, and the same loop run outside any interval.
// Given an argument it names one interval more than it marks.
#include "bench/arm/count.h"
#include <cstdio>

[[gnu::noipa]] void fixture_spin(int turns) {
    __asm__ volatile("1:\n\tsubs %0, %0, #1\n\tbne 1b" : "+r"(turns) : : "cc");
}

static void counted_spin(const char *label, int turns) {
    count_begin();
    fixture_spin(turns);
    count_end();
    std::printf("interval %s\n", label);
}

int main(int argc, char **) {
    count_begin();
    count_end();
    std::printf("interval empty\n");
    counted_spin("spin 100", 100);
    fixture_spin(5000);
    counted_spin("spin 1000", 1000);
    if (argc > 1) std::printf("interval unmarked\n");
    std::printf("done\n");
    return 0;
}
