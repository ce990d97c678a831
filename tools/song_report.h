// The song-report program: reads a render (16-bit mono 44100 Hz WAV) and
// its tick log, both written by modrender, and prints the figures of
// songstats: headroom, texture change at order boundaries, beat clarity,
// and with --blocks the features of every 16-row block.
#pragma once

int song_report_main(int argc, char **argv);
