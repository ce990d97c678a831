/*
 * Hands the command line to modrender_main, whose result becomes the exit status.
 */
#include "tools/modrender.h"

int main(int argc, char **argv) { return modrender_main(argc, argv); }
