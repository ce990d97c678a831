// The show's entry point: start-up, the frame loop, exit status.
#pragma once

int show_main(int argc, char **argv);
