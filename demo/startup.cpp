/*
 * Gathers the effects' table builders and their resets into two calls; after a reset, the feedback
 * filter's next start rebuilds its own blend tables.
 */
#include "demo/startup.h"
#include "assets/assets.h"
#include "demo/frame.h"
#include "demo/timeline.h"
#include "effects/filter.h"
#include "effects/halftone.h"
#include "effects/maf.h"
#include "effects/tunnel.h"
#include "effects/video.h"

void build_effect_tables() {
    init_filter();
    init_maf();
    mosaic_init(40);
    halftone_init(320, 200);
    init_tunneli();
}

void show_reset() {
    videot_reset();
    video_reset();
    filter_reset();
    frame_reset();
    timeline_reset();
}
