/*
 * Leaves all work to song_report_main and returns its status to the shell.
 */
#include "tools/song_report.h"

int main(int argc, char **argv) { return song_report_main(argc, argv); }
