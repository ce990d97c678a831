// The modrender program: renders a module file to a WAV file through the
// show's own player, mixer and audio callback.
#pragma once

int modrender_main(int argc, char **argv);
