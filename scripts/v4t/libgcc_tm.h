/* What a configured GCC build would give libgcc2.c for an ARM EABI Linux
   target; the compiler's -fbuilding-libgcc supplies the rest (the
   __LIBGCC_* macros). */
#ifndef ORVALIS_V4T_LIBGCC_TM_H
#define ORVALIS_V4T_LIBGCC_TM_H
#include <stddef.h>
#include <limits.h>
#define MIN_UNITS_PER_WORD 4
#define BITS_PER_UNIT 8
#define HAVE_GAS_HIDDEN 1
#define LIBGCC2_UNITS_PER_WORD 4
#include "config/arm/bpabi-lib.h"
extern void abort(void) __attribute__((__noreturn__));
#endif
