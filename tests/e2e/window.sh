#!/usr/bin/env bash
# The show in a real X server: its window, the letterbox, the keys and mouse
# that end it, a close request that does not; and the errors without X.
set -u
. "$(dirname "$0")/lib.bash" "$1"

# Without a display the X11 driver cannot start: one clear line, non-zero.
SDL_VIDEODRIVER=x11 DISPLAY= SDL_AUDIODRIVER=dummy timeout 20 "$BIN" >/dev/null 2>"$tmp/err"
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "no-display run returned $rc"
grep -q "orvalis: cannot start SDL" "$tmp/err" || fail "no clear error without display: $(cat "$tmp/err")"

# Without a display and no driver chosen, SDL would fall back to drawing on
# the terminal (its text-mode drivers): one line on standard error instead,
# non-zero, and the terminal is not flooded.
env -u DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 20 "$BIN" >"$tmp/out" 2>"$tmp/err"
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "the run without a display or a driver returned $rc"
[ "$(wc -l <"$tmp/err")" = 1 ] && grep -q "^orvalis: " "$tmp/err" || fail "not one line of error: $(head -c 300 "$tmp/err")"
[ "$(wc -c <"$tmp/out")" -lt 1000 ] || fail "the run without a display wrote $(wc -c <"$tmp/out") bytes on the terminal"

start_xvfb

start_show
sleep 1.5
shot "$tmp/a.png"
size=$(identify -format '%w %h' "$tmp/a.png")
[ "$size" = "320 240" ] || fail "window is $size, not 320 240"
[ "$(area_max "$tmp/a.png" 320x20+0+0)" = 0 ] || fail "top band is not black"
[ "$(area_max "$tmp/a.png" 320x20+0+220)" = 0 ] || fail "bottom band is not black"
grep -q "Orvalis..." "$tmp/out" || fail "no title line"

# A close request is not among the handled events.
"$BUILD/bin/x11-close" "$TITLE" || fail "could not send the close request"
sleep 1
kill -0 "$show_pid" 2>/dev/null || fail "the show ended on a close request"

press Escape
wait_exit 10
[ $rc -eq 0 ] || fail "Escape ended the show with status $rc"

start_show
sleep 1
xdotool mousemove --window "$wid" 100 100 click 1
wait_exit 10
[ $rc -eq 0 ] || fail "a mouse click ended the show with status $rc"
echo "window e2e: ok"
