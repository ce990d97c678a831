// What a program must set right about its process before anything else:
// the standard descriptors it may have been started without, and handlers
// for the signals that end it.
#pragma once

// Started with some of descriptors 0, 1 and 2 closed (`orvalis >&-`), the
// next file opened would take a free number and what is printed would go
// into it. Opens /dev/null on each that is closed; returns a mask of those
// it filled (bit n: descriptor n was closed).
int fill_closed_std_streams();

// Installs handler for sig without SA_RESTART: a call the signal cuts short
// (a write into a full pipe, the open of a FIFO nobody reads) returns EINTR
// instead of blocking on, so that the program gets on to its end. (Also
// where a sanitizer holds signals back until the call returns.)
void catch_signal(int sig, void (*handler)(int));
