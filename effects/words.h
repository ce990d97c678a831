// Four pixels at a time: word loads and stores of byte pixels, and sums of
// four byte lanes in one 32-bit value. The lanes follow the bytes in memory,
// whatever the machine's byte order, since a word goes back where it came
// from.
#pragma once
#include <cstdint>
#include <cstring>

// The word at p, which must be 4-byte aligned.
inline uint32_t words_load(const uint8_t *p) {
    uint32_t w;
    std::memcpy(&w, __builtin_assume_aligned(p, 4), 4);
    return w;
}

// Stores w at p, which must be 4-byte aligned.
inline void words_store(uint8_t *p, uint32_t w) { std::memcpy(__builtin_assume_aligned(p, 4), &w, 4); }

inline bool words_aligned(const void *p) { return reinterpret_cast<uintptr_t>(p) % 4 == 0; }

// Takes the four values as they stand, so every load that feeds them is
// issued before an instruction after this uses any of them: the compiler
// would otherwise use each loaded byte at once, and the core would wait for
// every load in turn. Emits no instruction.
inline void words_loads_together(uint32_t &a, uint32_t &b, uint32_t &c, uint32_t &d) {
    __asm__("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d));
}

// Lane by lane a + b, capped at 255.
inline uint32_t words_add_capped(uint32_t a, uint32_t b) {
    constexpr uint32_t low7 = 0x7f7f7f7fu, top = 0x80808080u;
    const uint32_t sum = ((a & low7) + (b & low7)) ^ ((a ^ b) & top);  // lanes mod 256
    const uint32_t carry = ((a & b) | ((a | b) & ~sum)) & top;         // lanes that passed 255
    return sum | ((carry << 1) - (carry >> 7));
}

// Lane by lane a + b, each lane wrapping at 256.
inline uint32_t words_add_wrapped(uint32_t a, uint32_t b) {
    constexpr uint32_t low7 = 0x7f7f7f7fu, top = 0x80808080u;
    return ((a & low7) + (b & low7)) ^ ((a ^ b) & top);
}
