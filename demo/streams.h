// The standard descriptors of a program started with some of them closed
// (`orvalis >&-`): the next file it opens would take the free number, and
// what it prints would go into that file.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Returns
// a mask of those it filled (bit n: descriptor n was closed).
int fill_closed_std_streams();
