#!/usr/bin/env bash
# The song as the show plays it: what SDL's disk driver receives from the
# live audio callback equals modrender's offline render, byte for byte; and
# without any audio device the show says so and keeps running.
set -u
BUILD=$1
BIN=$BUILD/bin/orvalis
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/../support/live_audio.bash"

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/live.raw" SDL_DISKAUDIODELAY=46 \
    "$BIN" >"$tmp/out" 2>&1 &
pid=$!
sleep 5
kill -0 $pid 2>/dev/null || fail "the show ended early: $(cat "$tmp/out")"
kill $pid; wait $pid 2>/dev/null
[ $? -eq 143 ] || fail "SIGTERM did not end the show"
pid=""

"$BUILD/bin/modrender" "$BUILD/assets/media/formula3.mod" "$tmp/song.wav" --seconds 10 || fail "modrender failed"
live=$(stat -c %s "$tmp/live.raw")
[ "$live" -gt 200000 ] || fail "the disk driver got only $live bytes in 5 seconds"

# The stream starts with silent buffers written while it was paused; after
# them it must be the render.
matched=$(live_equals_render "$tmp/live.raw" "$tmp/song.wav") || fail "the live stream does not match the offline render"
echo "live stream = render: $matched"

# An audio driver that cannot open: the show says so and runs on silently.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=nosuchdriver "$BIN" >"$tmp/out2" 2>&1 &
pid=$!
sleep 3
kill -0 $pid 2>/dev/null || fail "the show did not keep running without audio: $(cat "$tmp/out2")"
grep -q "playing silently" "$tmp/out2" || fail "no note about the missing sound: $(cat "$tmp/out2")"
echo "audio e2e: ok"
