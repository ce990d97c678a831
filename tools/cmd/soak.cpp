/*
 * Runs soak_main on the command line; its return value ends the process.
 */
#include "tools/soak.h"

int main(int argc, char **argv) { return soak_main(argc, argv); }
