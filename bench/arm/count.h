// The marks of the instruction counter (bench/arm/icount.c, run by
// bench/arm/count.sh): the instructions executed between count_begin() and
// count_end() are counted, and the program names what it counted by
// printing "interval LABEL" on standard output after count_end(), one line
// per interval, in order. Elsewhere they cost a call and do nothing.
#pragma once

// Real functions of their own (found by name in the program) whose bodies
// differ, so that no optimisation merges or removes them.
extern "C" void count_begin();
extern "C" void count_end();

// count_end(), then the "interval LABEL" line.
void count_end_as(const char *label);
