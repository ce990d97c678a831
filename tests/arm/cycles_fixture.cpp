// A static ARM program with intervals of known cycle counts for the cycle
// model's own test (bench/arm/cycles.c): a loop of a subtraction and a taken
// branch (4 cycles a turn), the same with a word load whose result the next
// instruction uses (7: one cycle's wait) and with a byte load (8: two
// cycles' wait), each run 100 and 1000 times after a first run that brings
// the code into the instruction cache, and one byte read from each of 2048
// lines never read before (2048 line fills).
#include "bench/arm/count.h"
#include <cstdint>
#include <cstdio>

alignas(32) static uint8_t lines[2048 * 32];
static uint8_t byte_cell;

[[gnu::noipa]] void fixture_spin(int turns) {
    __asm__ volatile("1:\n\tsubs %0, %0, #1\n\tbne 1b" : "+r"(turns) : : "cc");
}

[[gnu::noipa]] void fixture_loads(int turns) {
    int sum = 0, word = 0;
    const int *at = &word;
    __asm__ volatile("1:\n\tldr r2, [%2]\n\tadd %1, %1, r2\n\tsubs %0, %0, #1\n\tbne 1b"
                     : "+r"(turns), "+r"(sum)
                     : "r"(at)
                     : "r2", "cc", "memory");
}

[[gnu::noipa]] void fixture_bytes(int turns) {
    int sum = 0;
    const uint8_t *at = &byte_cell;
    __asm__ volatile("1:\n\tldrb r2, [%2]\n\tadd %1, %1, r2\n\tsubs %0, %0, #1\n\tbne 1b"
                     : "+r"(turns), "+r"(sum)
                     : "r"(at)
                     : "r2", "cc", "memory");
}

[[gnu::noipa]] void fixture_lines(int count) {
    const uint8_t *at = lines;
    __asm__ volatile("1:\n\tldrb r2, [%1], #32\n\tsubs %0, %0, #1\n\tbne 1b"
                     : "+r"(count), "+r"(at)
                     :
                     : "r2", "cc", "memory");
}

[[gnu::noinline]] static void counted(const char *label, void (*run)(int), int turns) {
    run(turns);  // once before, so that the code is in the instruction cache
    count_begin();
    run(turns);
    count_end();
    std::printf("interval %s\n", label);
}

int main() {
    counted("warm", fixture_spin, 100);  // brings this code into the instruction cache
    counted("spin100", fixture_spin, 100);
    counted("spin1000", fixture_spin, 1000);
    counted("loads100", fixture_loads, 100);
    counted("loads1000", fixture_loads, 1000);
    counted("bytes100", fixture_bytes, 100);
    counted("bytes1000", fixture_bytes, 1000);
    count_begin();
    fixture_lines(2048);
    count_end();
    std::printf("interval lines\n");
    return 0;
}
