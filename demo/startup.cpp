#include "demo/startup.h"
#include "effects/filter.h"
#include "effects/halftone.h"
#include "effects/maf.h"
#include "effects/tunnel.h"

void build_effect_tables() {
    init_filter();
    init_maf();
    mosaic_init(40);
    halftone_init(320, 200);
    init_tunneli();
}
