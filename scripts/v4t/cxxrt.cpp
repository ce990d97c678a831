// What the programs of the ARMv4T build need of a C++ runtime. They are
// plain C++ without exceptions, built with -fno-exceptions, so Debian's
// libstdc++ (built for ARMv5TE) is not linked: the library's templates are
// instantiated in our own objects, and this unit gives the few functions
// they call out of line. A failure the library would throw for ends the
// program with a message on stderr and abort(), as an uncaught exception
// would.
#include <bits/functexcept.h>
#include <new>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

// The library declares these instantiations extern, as its own binary
// holds them.
template class std::basic_string<char>;

namespace std {
const nothrow_t nothrow{};
}  // namespace std

namespace {
[[noreturn]] void fail(const char *what, const char *detail) {
    fprintf(stderr, "terminate called: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    abort();
}

void *allocate(size_t n) {
    void *p = malloc(n ? n : 1);
    if (!p) fail("std::bad_alloc", nullptr);
    return p;
}

void *allocate_aligned(size_t n, std::align_val_t a) {
    size_t align = static_cast<size_t>(a);
    if (align < sizeof(void *)) align = sizeof(void *);
    void *p = nullptr;
    if (posix_memalign(&p, align, n ? n : 1) != 0) fail("std::bad_alloc", nullptr);
    return p;
}
}  // namespace

void *operator new(size_t n) { return allocate(n); }
void *operator new[](size_t n) { return allocate(n); }
void *operator new(size_t n, const std::nothrow_t &) noexcept { return malloc(n ? n : 1); }
void *operator new[](size_t n, const std::nothrow_t &) noexcept { return malloc(n ? n : 1); }
void *operator new(size_t n, std::align_val_t a) { return allocate_aligned(n, a); }
void *operator new[](size_t n, std::align_val_t a) { return allocate_aligned(n, a); }
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete(void *p, std::align_val_t) noexcept { free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { free(p); }
void operator delete(void *p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void *p, size_t, std::align_val_t) noexcept { free(p); }

// What -fno-exceptions makes the library's headers call instead of throwing.
namespace std {
void __throw_bad_alloc() { fail("std::bad_alloc", nullptr); }
void __throw_bad_array_new_length() { fail("std::bad_array_new_length", nullptr); }
void __throw_bad_function_call() { fail("std::bad_function_call", nullptr); }
void __throw_length_error(const char *s) { fail("std::length_error", s); }
void __throw_logic_error(const char *s) { fail("std::logic_error", s); }
void __throw_out_of_range(const char *s) { fail("std::out_of_range", s); }
void __throw_out_of_range_fmt(const char *s, ...) { fail("std::out_of_range", s); }
void __throw_invalid_argument(const char *s) { fail("std::invalid_argument", s); }
void __throw_runtime_error(const char *s) { fail("std::runtime_error", s); }
void __throw_system_error(int) { fail("std::system_error", nullptr); }
}  // namespace std

extern "C" {
// The handle of this program for destructors registered at exit. The
// compiler's start files give it where they are linked: with the device's
// C library (scripts/device.sh), not with musl's.
#ifndef __GLIBC__
__attribute__((visibility("hidden"))) void *__dso_handle = &__dso_handle;
#endif

[[noreturn]] void __cxa_pure_virtual() { fail("pure virtual function called", nullptr); }
[[noreturn]] void __cxa_deleted_virtual() { fail("deleted virtual function called", nullptr); }

// Function-local statics: the first byte of the guard says "done"; one
// lock for all of them serialises first uses across threads.
static pthread_mutex_t guard_lock = PTHREAD_MUTEX_INITIALIZER;
int __cxa_guard_acquire(uint32_t *g) {
    if (__atomic_load_n(reinterpret_cast<uint8_t *>(g), __ATOMIC_ACQUIRE)) return 0;
    pthread_mutex_lock(&guard_lock);
    if (*reinterpret_cast<uint8_t *>(g)) {
        pthread_mutex_unlock(&guard_lock);
        return 0;
    }
    return 1;
}
void __cxa_guard_release(uint32_t *g) {
    __atomic_store_n(reinterpret_cast<uint8_t *>(g), 1, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&guard_lock);
}
void __cxa_guard_abort(uint32_t *) { pthread_mutex_unlock(&guard_lock); }
}
