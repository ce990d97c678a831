// The worst-case frame of the show, shared by the host benchmark
// (bench/frame.cpp) and the target driver (bench/arm/driver.cpp): tunnel,
// video added on top, lettering, blur, feedback, blox, dust and the film
// strip, all in one frame, drawn at ticks from worst_frame_first_tick on.
#pragma once
#include "demo/frame.h"

inline constexpr frame_settings_t worst_frame_settings = {5, true,  false, 1.0f, 1,   1,  1,
                                                          1, false, 1.0f,  9,    100, 20, false};
inline constexpr int32_t worst_frame_first_tick = 1000;
