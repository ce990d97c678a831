#!/usr/bin/env bash
# The target driver (bench/arm/driver.cpp) runs every mode, and its steps
# are the pipeline's: the same frames, and under the counter about the same
# instructions as the whole frame.
#   driver_check.sh PROGRAM [COUNT_SH PLUGIN NM]
# Without the counter (host builds) the program runs as it is.
set -uo pipefail
prog=$1
run() { "$prog" "$@"; }
[ $# -ge 4 ] && { count_sh=$2 plugin=$3 nm=$4; run() { bash "$count_sh" "$plugin" "$nm" "$prog" "$@"; }; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

frames=$(run frames 2) || fail "frames 2: exit $?"
steps=$(run steps 2) || fail "steps 2: exit $?"
audio=$(run audio) || fail "audio: exit $?"
checks() { grep '^check ' <<<"$1"; }
if [ "$(checks "$frames" | wc -l)" = 2 ] && [ "$(checks "$frames")" = "$(checks "$steps")" ]; then
    echo "ok: the steps draw the pipeline's frames"
else
    fail "frames and steps differ:"; diff <(checks "$frames") <(checks "$steps")
fi
# Every interval has its label once per frame (pass, tick or buffer); the
# counter puts its count in place of the word "interval".
for want in "frame 2" "tunnel 2" "text 2" "blur 2" "post 2" "blit 2" \
            "mix4 20"; do
    label=${want% *} n=${want#* }
    got=$(sed 's/^interval //' <<<"$frames"$'\n'"$steps"$'\n'"$audio" | grep -c "^$label\( \|$\)")
    [ "$got" = "$n" ] || fail "$got \"$label\" intervals, want $n"
done
# The song is played once, to its end and not to the driver's cap, by the
# ticks and by the buffers alike: 2048-frame buffers of 1075-frame ticks.
ticks=$(sed 's/^interval //' <<<"$audio" | grep -c '^pt_play\( \|$\)')
buffers=$(sed 's/^interval //' <<<"$audio" | grep -c '^mix_newhand\( \|$\)')
if [ "$ticks" -gt 1000 ] && [ "$ticks" -lt 10000 ] && [ $((ticks * 1075 / 2048 - buffers)) -ge -2 ] &&
    [ $((ticks * 1075 / 2048 - buffers)) -le 2 ]; then
    echo "ok: one pass of the song, $ticks ticks in $buffers buffers"
else
    fail "$ticks ticks and $buffers buffers for one pass of the song"
fi
[ $failed = 0 ] && echo "ok: every piece is marked"

if [ -n "${count_sh:-}" ]; then
    sums=$(awk '$1 == "frame" { f += $2 } $1 ~ /^(tunnel|text|blur|post|blit)$/ { s += $2 }
                $1 !~ /^(check|total)$/ && $2 <= 0 { print "zero " $1 } END { print f, s }' <<<"$frames"$'\n'"$steps")
    read -r whole parts <<<"$(tail -1 <<<"$sums")"
    grep '^zero' <<<"$sums" && fail "intervals without instructions"
    if [ "$whole" -gt 0 ] && [ $((parts * 100 > whole * 99 && parts * 100 < whole * 101)) = 1 ]; then
        echo "ok: the steps count $parts instructions, the whole frames $whole"
    else
        fail "the steps count $parts instructions, the whole frames $whole"
    fi
fi
exit $failed
