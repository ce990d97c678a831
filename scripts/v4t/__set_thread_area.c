// The thread pointer and atomics of an ARMv4T core come from the kernel's
// user helpers; the choice of ARMv6/v7 instructions by hardware capability
// is left out with them.
#include <stdint.h>
#include "pthread_impl.h"
#include "libc.h"

#define a_kuser_barrier 0xffff0fa0
#define a_kuser_cas 0xffff0fc0
#define a_kuser_gettp 0xffff0fe0

extern hidden const unsigned char __a_barrier_oldkuser[];
extern hidden uintptr_t __a_barrier_ptr, __a_cas_ptr, __a_gettp_ptr;

int __set_thread_area(void *p) {
    int ver = *(int *)0xffff0ffc;
    __a_gettp_ptr = a_kuser_gettp;
    __a_cas_ptr = a_kuser_cas;
    __a_barrier_ptr = a_kuser_barrier;
    if (ver < 2) a_crash();
    if (ver < 3) __a_barrier_ptr = (uintptr_t)__a_barrier_oldkuser;
    return __syscall(__ARM_NR_set_tls, p);
}
