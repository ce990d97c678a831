#!/usr/bin/env bash
# The ARM build, run under emulation, must compute exactly what the host
# build computes: the same song bytes and tick sequence from modrender, and
# the same frames and audio from a capture of the whole show.
#   same_output.sh HOST_BIN ARM_BIN SONG EMULATOR...
set -uo pipefail
host=$1 arm=$2 song=$3
shift 3
emulator=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for p in modrender orvalis-capture; do
    for dir in "$host" "$arm"; do
        [ -x "$dir/$p" ] || { echo "same_output: $dir/$p is missing; build it first"; exit 1; }
    done
done

failed=0
# Two runs of one program, the host's and the ARM one, each writing into its
# own folder; every file written must be equal.
compare() {
    local name=$1; shift
    local prog=$1; shift
    local side dir
    for side in host arm; do
        dir=$tmp/$name/$side
        mkdir -p "$dir"
        local args=("${@//@OUT@/$dir}")
        if [ $side = host ]; then
            "$host/$prog" "${args[@]}" >/dev/null 2>"$dir.err"
        else
            "${emulator[@]}" "$arm/$prog" "${args[@]}" >/dev/null 2>"$dir.err"
        fi || { echo "FAIL: $name: $side run failed: $(cat "$dir.err")"; failed=1; return; }
    done
    local n=0 bad=0 f
    for f in "$tmp/$name/host"/*; do
        n=$((n + 1))
        f=${f##*/}
        if ! cmp -s "$tmp/$name/host/$f" "$tmp/$name/arm/$f"; then
            echo "FAIL: $name: $f differs, $(cmp "$tmp/$name/host/$f" "$tmp/$name/arm/$f" 2>&1 | sed "s/.* differ: //" | head -1)"
            bad=1
        fi
    done
    [ "$(ls "$tmp/$name/arm" | wc -l)" = "$n" ] || { echo "FAIL: $name: the runs wrote different files"; bad=1; }
    [ $bad = 0 ] && echo "ok: $name: $n files equal"
    [ $bad = 0 ] || failed=1
    rm -rf "${tmp:?}/$name"
}

compare "song until it loops, with tick log" modrender "$song" @OUT@/song.wav --ticks-log @OUT@/ticks.txt
compare "song 20 s at 22050 Hz 8-bit" modrender "$song" @OUT@/song8.wav --rate 22050 --seconds 20
compare "whole show, every 25th frame and the audio" orvalis-capture --out @OUT@ --every 25 --wav @OUT@/show.wav
exit $failed
