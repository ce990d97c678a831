#!/usr/bin/env bash
# The show enlarged with --scale 2 in a real X server: a 640x480 window whose
# picture is made of uniform 2x2 blocks between black bands of 40 rows, that
# moves, and that Escape and a mouse click anywhere still end; a bad N is
# refused before anything starts.
set -u
. "$(dirname "$0")/lib.bash" "$1"

for n in 0 7 x; do
    DISPLAY= SDL_AUDIODRIVER=dummy timeout 20 "$BIN" --scale $n >/dev/null 2>"$tmp/err"
    rc=$?
    [ $rc -eq 2 ] || fail "--scale $n returned $rc, not 2"
    grep -q -- "--scale needs a whole number from 1 to 6, not $n" "$tmp/err" || fail "--scale $n: $(cat "$tmp/err")"
done

# start_show runs $BIN with no arguments: a wrapper gives it --scale 2.
printf '#!/bin/sh\nexec "%s" --scale 2 "$@"\n' "$BIN" >"$tmp/orvalis-scale2"
chmod +x "$tmp/orvalis-scale2"
BIN=$tmp/orvalis-scale2

start_xvfb
start_show SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=46
sleep 3
shot "$tmp/a.png"
sleep 2
shot "$tmp/b.png"
size=$(identify -format '%w %h' "$tmp/a.png")
[ "$size" = "640 480" ] || fail "window is $size, not 640 480"
for f in a b; do
    [ "$(area_max "$tmp/$f.png" 640x40+0+0)" = 0 ] || fail "top band of $f is not black"
    [ "$(area_max "$tmp/$f.png" 640x40+0+440)" = 0 ] || fail "bottom band of $f is not black"
    [ "$(area_max "$tmp/$f.png" 640x400+0+40)" != 0 ] || fail "no picture in $f"
    # One pixel of every 2x2 block, enlarged again, is the whole picture.
    convert "$tmp/$f.png" -sample 320x240 -sample 640x480 "$tmp/$f-blocks.png"
    diff=$(compare -metric AE "$tmp/$f.png" "$tmp/$f-blocks.png" null: 2>&1)
    [ "$diff" = 0 ] || fail "$diff pixels of $f are not in uniform 2x2 blocks"
done
[ "$(identify -format '%#' "$tmp/a.png")" != "$(identify -format '%#' "$tmp/b.png")" ] ||
    fail "the picture did not change in two seconds"
press Escape
wait_exit 10
[ $rc -eq 0 ] || fail "Escape ended the show with status $rc"

# A click in the enlarged part of the window.
start_show SDL_AUDIODRIVER=dummy
sleep 1
xdotool mousemove --window "$wid" 600 450 click 1
wait_exit 10
[ $rc -eq 0 ] || fail "a mouse click ended the show with status $rc"
echo "scale e2e: ok"
