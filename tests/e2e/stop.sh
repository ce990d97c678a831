#!/usr/bin/env bash
# SIGTERM and SIGINT end the show in every state, also where it is stuck
# before its frame loop: standard output a pipe that is full (the start-up
# lines cannot be written) or the disk-audio file a FIFO nobody reads (the
# audio device cannot be opened), and an audio thread stuck on a FIFO whose
# reader stopped reading. The show ends by the signal, 143 or 130, at once.
set -u
BIN=$1/bin/orvalis
tmp=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill -9 $pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export SDL_VIDEODRIVER=dummy

# stop_case WHAT SIGNAL STDOUT [VAR=value...]: starts the show, lets it run
# into its state, signals it, and wants it gone within a generous bound.
stop_case() {
    local what=$1 sig=$2 out=$3
    shift 3
    # With job control the show hears SIGINT, as from a terminal.
    set -m
    env "$@" "$BIN" >"$out" 2>"$tmp/err" &
    pid=$!
    set +m
    sleep 1
    kill -0 $pid 2>/dev/null || fail "$what: the show ended before the signal: $(cat "$tmp/err")"
    kill -"$sig" $pid
    local i
    for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && fail "$what: SIG$sig did not end the show within 5 s"
    local rc=0
    { wait $pid; } 2>/dev/null || rc=$?
    pid=""
    [ $rc -eq $((128 + $(kill -l "$sig"))) ] || fail "$what: SIG$sig ended the show with status $rc"
}

# A pipe filled to the brim, held open for reading but never read.
mkfifo "$tmp/full"
exec 3<>"$tmp/full"
timeout 1 cat /dev/zero >"$tmp/full" 2>/dev/null
for sig in TERM INT; do
    stop_case "standard output a full pipe" $sig "$tmp/full" SDL_AUDIODRIVER=dummy
done
exec 3>&-

mkfifo "$tmp/audio"
for sig in TERM INT; do
    stop_case "a disk-audio FIFO without reader" $sig /dev/null SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/audio"
done
# A reader that never reads: the audio thread blocks once the pipe is full.
exec 3<>"$tmp/audio"
stop_case "a disk-audio FIFO not read" TERM /dev/null SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/audio"
exec 3>&-
# And running as it should.
stop_case "the frame loop" TERM /dev/null SDL_AUDIODRIVER=dummy
echo "stop e2e: ok"
