#!/usr/bin/env bash
# Ten seconds of the live show in a real X server: the picture moves between
# black bands, every key of the event table is taken without harm, and
# Escape ends it with status 0.
set -u
. "$(dirname "$0")/lib.bash" "$1"
start_xvfb
start_show SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/audio.raw" SDL_DISKAUDIODELAY=46
sleep 3
shot "$tmp/a.png"
for key in Return space Up Down F1 F2 F3 F4; do
    press "$key"
    sleep 0.3
    kill -0 "$show_pid" 2>/dev/null || fail "the show ended after key $key"
done
sleep 4
shot "$tmp/b.png"
for f in a b; do
    [ "$(area_max "$tmp/$f.png" 320x20+0+0)" = 0 ] || fail "top band of $f is not black"
    [ "$(area_max "$tmp/$f.png" 320x20+0+220)" = 0 ] || fail "bottom band of $f is not black"
    [ "$(area_max "$tmp/$f.png" 320x200+0+20)" != 0 ] || fail "no picture in $f"
done
[ "$(identify -format '%#' "$tmp/a.png")" != "$(identify -format '%#' "$tmp/b.png")" ] ||
    fail "the picture did not change in four seconds"
[ "$(stat -c %s "$tmp/audio.raw")" -gt 400000 ] || fail "the song did not play"
press Escape
wait_exit 10
[ $rc -eq 0 ] || fail "Escape ended the show with status $rc"
echo "show e2e: ok"
