// The start-up of the music that needs a sound device (SDL's, natively or
// emscripten's), shared by both frame loops.
#include "demo/show.h"
#include "assets/assets.h"
#include "music/driver.h"
#include <cstdio>

int show_load_music() {
    std::puts("Initializing music...");
    int sound = mzx_init();
    if (!sound) mzx_init_silent();
    mzx_get(formula3);
    return sound;
}
