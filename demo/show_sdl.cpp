#include "demo/show.h"
#include <SDL.h>
#include <cstdio>

int show_main(int, char **) {
    std::puts("Orvalis...");
    return 0;
}
