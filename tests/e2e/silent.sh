#!/usr/bin/env bash
# Without a sound device the song keeps the audio mode's time: ten seconds
# after it has started, the silent mode's music position is within one row
# of the position that ten seconds of 44100 Hz sound reach.
set -u
BUILD=$1
fail() { echo "FAIL: $*"; exit 1; }
# Order position x 100 + row, as a count of rows (64 to a pattern).
rows() { echo $(($1 / 100 * 64 + $1 % 100)); }

read -r mode silent < <(SDL_AUDIODRIVER=nosuchdriver "$BUILD/bin/music-position" 10)
[ "${mode:-}" = 0 ] || fail "the driver did not fall back to the silent mode (mode ${mode:-none})"
read -r mode audio < <("$BUILD/bin/music-position" 10 --offline)
[ "${mode:-}" = 2 ] || fail "the offline render is not the 44100 Hz mode (mode ${mode:-none})"
d=$(($(rows "$silent") - $(rows "$audio")))
[ ${d#-} -le 1 ] || fail "after 10 s the silent mode is at $silent, the audio mode at $audio"
echo "silent e2e: position $silent after 10 s, the audio mode's $audio"
