#!/usr/bin/env bash
# The tools' outputs as a hostile user tries them: closed standard
# descriptors, "-" that the shell points at a named output, a frame of --out
# named as another output, empty ranges, a failed run, and signals in the
# middle of a render. Afterwards every folder holds exactly what it should:
# whole new outputs, or the old ones as they were, and no hidden file.
set -u
BUILD=$1
SONG=$BUILD/assets/media/formula3.mod
modrender=$BUILD/bin/modrender
capture=$BUILD/bin/orvalis-capture
tmp=$(mktemp -d)
held=""
trap '[ -z "$held" ] || kill $held 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$SONG" ] || fail "no $SONG; build the assets first"
# The tools run one thread, so ThreadSanitizer has nothing to find in them;
# and it holds a signal back until the program calls a function it watches,
# which a tool blocked in the C library's own write never does.
if grep -q '^ORVALIS_SANITIZE:STRING=thread$' "$BUILD/CMakeCache.txt" 2>/dev/null; then
    echo "outputs e2e: skipped under ThreadSanitizer"
    exit 77
fi

# A fresh folder w/ holding old.wav, old.log and old.png (each "old").
fresh() {
    rm -rf "$tmp/w"
    mkdir "$tmp/w"
    for f in old.wav old.log old.png; do echo old >"$tmp/w/$f"; done
}
# The folder's names, hidden ones included, on one line.
names() { (cd "$tmp/w" && ls -A | tr '\n' ' '); }
kind() { head -c 4 "$tmp/w/$1" 2>/dev/null; }

# One case: WHAT STATUS WANT-NAMES COMMAND (a shell line run in the folder,
# $M the module, $R modrender, $C the capture tool); WANT-NAMES is what the
# folder holds afterwards.
case_() {
    local what=$1 want_status=$2 want_names=$3 line=$4
    fresh
    (cd "$tmp/w" && M=$SONG R=$modrender C=$capture eval "$line") >"$tmp/out" 2>"$tmp/err"
    local rc=$?
    [ $rc -eq "$want_status" ] || fail "$what: status $rc, not $want_status: $(cat "$tmp/err")"
    [ "$(names)" = "$want_names" ] || fail "$what: the folder holds '$(names)', not '$want_names'"
    for f in old.wav old.log old.png; do
        [ ! -f "$tmp/w/$f" ] || [ "$(cat "$tmp/w/$f" 2>/dev/null)" = old ] || fail "$what: $f was changed"
    done
}
old="old.log old.png old.wav "

# Closed standard descriptors: nothing opened takes their numbers, and "-"
# on a closed standard output is refused.
case_ "modrender, stdout closed, WAV on -" 1 "$old" '$R $M - --ticks-log old.log >&-'
grep -q "cannot write -: standard output is closed" "$tmp/err" || fail "no clear message: $(cat "$tmp/err")"
case_ "capture, stdout closed, Y4M on -" 1 "$old" '$C --y4m - --wav cw.wav --to 60 >&-'
case_ "modrender, stdout closed, named outputs" 0 "n.log n.wav $old" '$R $M n.wav --ticks-log n.log --seconds 1 >&-'
[ "$(kind n.wav)" = RIFF ] && [ "$(head -c 6 "$tmp/w/n.log")" = "# tick" ] || fail "stdout closed: outputs mixed up"
[ "$(stat -c %s "$tmp/w/n.wav")" = $((44 + 88200)) ] || fail "stdout closed: the WAV has $(stat -c %s "$tmp/w/n.wav") bytes"
case_ "capture, stdin closed" 0 "n.png n.wav $old" '$C --wav n.wav --sheet n.png --to 20 <&-'
[ "$(kind n.wav)" = RIFF ] && [ "$(kind n.png | tail -c 3)" = PNG ] || fail "stdin closed: outputs mixed up"
case_ "capture, stderr closed" 0 "n.wav $old" '$C --wav n.wav --to 20 2>&-'
[ "$(kind n.wav)" = RIFF ] || fail "stderr closed: the WAV is not one"

# "-" is whatever the shell made standard output: one file under two names.
case_ "modrender, - into the tick log" 2 "$old" '$R $M - --ticks-log old.log >>old.log'
case_ "capture, - into the WAV" 2 "$old" '$C --y4m - --wav old.wav >>old.wav'
case_ "capture, - into the sheet" 2 "$old" '$C --y4m - --sheet old.png >>old.png'
case_ "capture, - into the WAV through a link" 2 "l.wav $old" 'ln -s old.wav l.wav; $C --y4m - --wav l.wav >>old.wav'
case_ "modrender, - into another file" 0 "n.log n.wav $old" '$R $M - --ticks-log n.log --seconds 1 >n.wav'

# The frames --out writes are outputs too.
case_ "a WAV named as a frame" 2 "$old" '$C --out fr --wav fr/frame_000002_0000.png --to 5'
case_ "a sheet named as a frame" 2 "fr $old" 'mkdir fr; $C --out fr --sheet fr/frame_000004_0000.png --to 5'
case_ "the folder of --out as the WAV" 2 "$old" '$C --out old.wav --wav old.wav --to 5'
case_ "a WAV beside the frames" 0 "fr $old" '$C --out fr --wav fr/show.wav --to 2'
[ "$(ls "$tmp/w/fr" | grep -c '^frame_')" -gt 5 ] && [ -f "$tmp/w/fr/show.wav" ] || fail "frames beside a WAV"

# An empty range is refused alike for every output.
for o in "--sheet s.png" "--out fr" "--wav w.wav" "--y4m y.y4m" "--y4m -" "--clip --wav w.wav"; do
    case_ "an empty range for $o" 2 "$old" "\$C $o --from 99999"
    grep -q "no frame of the show" "$tmp/err" || fail "$o: no clear message: $(cat "$tmp/err")"
done

# A failed run leaves every output as it was, also those that went well.
case_ "modrender, the WAV fails, the log stays" 1 "$old" '$R $M /dev/full --ticks-log old.log --seconds 1'
case_ "capture, the WAV fails, no frame stays" 1 "$old" '$C --out fr --sheet old.png --wav /dev/full --to 5'
case_ "capture, the frames fail, the WAV stays" 1 "fr $old" \
    'mkdir fr; ln -s /dev/full fr/frame_000002_0000.png; $C --out fr --wav old.wav --to 5; rc=$?; rm fr/*; exit $rc'

# Replacing a file keeps its permission bits, never set-uid, set-gid or sticky.
fresh
chmod 6751 "$tmp/w/old.wav"
"$modrender" "$SONG" "$tmp/w/old.wav" --seconds 0.1 2>/dev/null || fail "replacing a set-uid file failed"
[ "$(stat -c %a "$tmp/w/old.wav")" = 751 ] || fail "the replaced file has mode $(stat -c %a "$tmp/w/old.wav")"

# A rename that a sticky folder would refuse (another user's file) is found
# before the render: only root can make the files for it.
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
    fresh
    chmod 1777 "$tmp/w"
    chmod 666 "$tmp/w/old.wav"
    chmod 755 "$tmp"
    cp "$SONG" "$tmp/song.mod"
    chmod 644 "$tmp/song.mod"
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$modrender" "$tmp/song.mod" "$tmp/w/old.wav" 2>"$tmp/err"
    rc=$?
    [ $rc -eq 1 ] && grep -q "sticky" "$tmp/err" || fail "sticky folder: status $rc: $(cat "$tmp/err")"
    [ "$(names)" = "$old" ] && [ "$(cat "$tmp/w/old.wav")" = old ] || fail "sticky folder: $(names)"
else
    echo "skipped (needs root, nobody and setpriv): a sticky folder"
fi

# Signals in the middle of a render: "-" goes into a pipe that nobody reads,
# so the tool stands still with its temporary files open, then gets SIGNAL.
# It ends by that signal, leaving no hidden file and the old outputs whole.
signal_case() {  # SIGNAL COMMAND...
    local sig=$1 what="$2 on SIG$1"
    shift
    fresh
    rm -f "$tmp/pipe"
    mkfifo "$tmp/pipe"
    exec 3<>"$tmp/pipe"
    # With job control the tool hears SIGINT, as from a terminal.
    set -m
    (cd "$tmp/w" && exec "$@" >"$tmp/pipe" 2>"$tmp/err") &
    local pid=$!
    set +m
    held=$pid
    local i
    for i in $(seq 100); do
        [ -n "$(cd "$tmp/w" && ls -A | grep '^\.')" ] && break
        sleep 0.05
    done
    sleep 0.2
    kill -0 $pid 2>/dev/null || fail "$what: ended before the signal: $(cat "$tmp/err")"
    kill -"$sig" $pid
    local rc=0
    { wait $pid; } 2>/dev/null || rc=$?
    local want=$((128 + $(kill -l "$sig")))
    held=""
    [ $rc -eq $want ] || fail "$what: status $rc, not $want"
    [ "$(names)" = "$old" ] || fail "$what: the folder holds '$(names)'"
    for f in old.wav old.log old.png; do [ "$(cat "$tmp/w/$f")" = old ] || fail "$what: $f was changed"; done
    exec 3>&-
}
for sig in INT TERM HUP; do
    signal_case $sig "$modrender" "$SONG" - --ticks-log old.log --seconds 600
    signal_case $sig "$capture" --y4m - --wav old.wav --sheet old.png --out fr
done
signal_case PIPE "$modrender" "$SONG" - --ticks-log old.log --seconds 600
signal_case TERM "$capture" --clip --y4m - --wav old.wav
# SIGPIPE from the reader going away.
fresh
(cd "$tmp/w" && "$modrender" "$SONG" - --ticks-log old.log --seconds 600 2>/dev/null | head -c 100 >/dev/null
    [ "${PIPESTATUS[0]}" = 141 ]) || fail "modrender into a closed pipe: not ended by SIGPIPE"
[ "$(names)" = "$old" ] && [ "$(cat "$tmp/w/old.log")" = old ] || fail "SIGPIPE: the folder holds '$(names)'"
fresh
(cd "$tmp/w" && "$capture" --y4m - --wav old.wav 2>/dev/null | head -c 100 >/dev/null
    [ "${PIPESTATUS[0]}" = 141 ]) || fail "capture into a closed pipe: not ended by SIGPIPE"
[ "$(names)" = "$old" ] && [ "$(cat "$tmp/w/old.wav")" = old ] || fail "SIGPIPE: the folder holds '$(names)'"
echo "outputs e2e: ok"
