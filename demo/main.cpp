/*
 * Runs show_main on the command line; its result becomes the exit status.
 */
#include "demo/show.h"

int main(int argc, char **argv) { return show_main(argc, argv); }
