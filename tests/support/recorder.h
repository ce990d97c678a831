// A recording sound device: voice slots that log every call, so that tests
// can assert the exact slot calls of each player tick.
//
// Calls are logged as short texts: "sel 0", "smp 1", "vol 64", "pan 112",
// "per 856", "ofs 0", "channels 4", "mainvol 64". Registered samples are
// kept in rec_samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct rec_sample {
    int number;
    const int8_t *data;
    uint32_t length, loopstart, loopend;
    int loop;
};

extern std::vector<std::string> rec_log;
extern std::vector<rec_sample> rec_samples;

// Points the nine voice slots at the recorder and clears its records.
void rec_install();

// The logged calls joined with ", ", then cleared.
std::string rec_take();

// Only the calls made for one voice ("sel" left out), then all cleared.
std::string rec_take(int voice);
