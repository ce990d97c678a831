// Small functions for the ARMv4T check's own test: integer code whose
// ARMv5TE translation uses clz and blx, and (with FIXTURE_LATER_ASM) inline
// assembly that asks the assembler for later instructions in an object still
// marked ARMv4T, and an encoding with no defined result. Compiled for ARM in
// several ways, never linked or run.
#include <cstdint>

int32_t fixture_leading_zeros(uint32_t x) { return __builtin_clz(x | 1u); }

int32_t fixture_call(int32_t (*f)(int32_t), int32_t x) { return f(x) + 1; }

#ifdef FIXTURE_LATER_ASM
uint32_t fixture_later_asm(uint32_t x, uint32_t *p) {
    uint32_t r;
    __asm__ volatile(
        ".arch armv6\n\t"
        "clz %0, %1\n\t"
        "ldrd r2, r3, [%2]\n\t"
        "strd r2, r3, [%2]\n\t"
        "pld [%2]\n\t"
        "smulbb %0, %0, %1\n\t"
        "smlabb %0, %0, %1, %0\n\t"
        "qadd %0, %0, %1\n\t"
        "uxtb %0, %0\n\t"
        ".arch armv4t"
        : "=&r"(r)
        : "r"(x), "r"(p)
        : "r2", "r3", "memory");
    return r;
}

// A halfword load writing back into its own base register: an ARMv4T
// encoding with no defined result (the assembler would refuse to write it).
void fixture_unpredictable() { __asm__ volatile(".inst 0xe1b000b0" ::: "r0", "memory"); }
#endif

#ifdef FIXTURE_MAIN
// A whole program: an integer division the compiler hands to a helper
// routine (__aeabi_uidiv), so that the runtime it is linked with shows.
int main(int argc, char **) {
    volatile uint32_t n = 1000u * static_cast<uint32_t>(argc), d = static_cast<uint32_t>(argc) + 6u;
    return fixture_leading_zeros(n / d) == 99 ? 1 : 0;
}
#endif
