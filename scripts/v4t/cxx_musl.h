// Included before everything in C++ code built on musl: the C++ library's
// headers were configured on glibc, and name a few of its spellings and
// functions musl has not.
#ifndef ORVALIS_V4T_CXX_MUSL_H
#define ORVALIS_V4T_CXX_MUSL_H
// musl has what these glibc versions brought (gets gone, pthreads in libc).
#define __GLIBC_PREREQ(major, minor) 1
typedef struct __locale_struct *__locale_t;
#include <bits/c++config.h>
// glibc's waits on a chosen clock.
#undef _GLIBCXX_USE_PTHREAD_COND_CLOCKWAIT
#undef _GLIBCXX_USE_PTHREAD_MUTEX_CLOCKLOCK
#undef _GLIBCXX_USE_PTHREAD_RWLOCK_CLOCKLOCK
#endif
