// The offline capture of the show: the live timeline, pipeline and blit
// driven by an ideal clock, with the audio rendered by the live callback.
#pragma once
#include <cstdint>

// Clock model: frames on demo ticks 2, 4, 6, ...; at demo tick k (20k ms
// after the start time) the audio thread has run the callbacks for buffers
// 0 .. floor(20k ms x 44100 / 2048 / 1000), buffer 0 having run at the
// start time, just before the start-up wait saw the song begin.
int32_t capture_buffers_due(int32_t tick);

// Builds the tables, sets up the offline audio, loads the song, resets the
// timeline; the first frame comes next.
void capture_begin();

// Draws the next frame into capture_screen; false once the show has ended
// (the previous frame was its last). wav_sink, when set, receives every
// audio buffer as it is rendered.
bool capture_next_frame(void (*wav_sink)(const uint8_t *data, int bytes));

// Runs the audio on, after the last frame, until at least frames output
// frames have been produced.
void capture_audio_until(int64_t frames, void (*wav_sink)(const uint8_t *data, int bytes));

extern int32_t capture_tick;                // demo tick of the frame just drawn
extern int32_t capture_position;            // music position the frame was drawn at
extern uint16_t capture_screen[320 * 240];  // the 16-bit screen, letterbox included

// FNV-1a over the screen's bytes, for golden-frame checks.
uint64_t capture_hash();

int capture_main(int argc, char **argv);
