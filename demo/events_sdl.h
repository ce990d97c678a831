// The SDL side of the frame loop's input: the first joystick, opened when
// SDL reports one, and the events pending for the frame being drawn.
#pragma once

// Opens the first joystick when SDL reports one, so its buttons and pad
// drive the show; without one (or without joystick support) nothing changes.
void open_pad();

// Handles every pending SDL event in arrival order: keys and mouse buttons
// by the event table, the first joystick's events as the keys they stand for.
void handle_pending_events();
