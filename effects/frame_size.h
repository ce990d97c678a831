// The frame every effect draws on and the show blits: 320x200 bytes, one grey
// level per pixel, row-major with frame_width bytes per row.
#pragma once
#include <cstdint>

constexpr int32_t frame_width = 320, frame_height = 200;
constexpr int32_t frame_bytes = frame_width * frame_height;
