#!/usr/bin/env bash
# The ARM build, run under emulation, must compute exactly what the host
# build computes: the same song bytes and tick sequence from modrender, and
# the same frames and audio from a capture of the whole show. The browser
# build's programs (name.js, run by node) are held to the same.
#   same_output.sh HOST_BIN ARM_BIN SONG EMULATOR...
# Pictures are compared pixel by pixel where the two builds encode PNG
# differently (the browser build stores its image data uncompressed).
set -uo pipefail
host=$1 arm=$2 song=$3
shift 3
emulator=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The program of one side: name, or name.js in a browser build.
program() {
    if [ -f "$1/$2.js" ]; then echo "$1/$2.js"; else echo "$1/$2"; fi
}
for p in modrender orvalis-capture; do
    [ -x "$host/$p" ] || { echo "same_output: $host/$p is missing; build it first"; exit 1; }
    [ -f "$(program "$arm" "$p")" ] || { echo "same_output: $arm/$p is missing; build it first"; exit 1; }
done

# Equal files, or PNG pictures with the same pixels.
same_file() {
    cmp -s "$1" "$2" && return 0
    [[ $1 == *.png ]] || return 1
    convert "$1" -depth 8 "rgb:$tmp/a.rgb" 2>/dev/null && convert "$2" -depth 8 "rgb:$tmp/b.rgb" 2>/dev/null &&
        [ -s "$tmp/a.rgb" ] && cmp -s "$tmp/a.rgb" "$tmp/b.rgb" &&
        [ "$(identify -format %wx%h "$1")" = "$(identify -format %wx%h "$2")" ]
}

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
            "${emulator[@]}" "$(program "$arm" "$prog")" "${args[@]}" >/dev/null 2>"$dir.err"
        fi || { echo "FAIL: $name: $side run failed: $(cat "$dir.err")"; failed=1; return; }
    done
    local n=0 bad=0 f
    for f in "$tmp/$name/host"/*; do
        n=$((n + 1))
        f=${f##*/}
        if ! same_file "$tmp/$name/host/$f" "$tmp/$name/arm/$f"; then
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
