#!/usr/bin/env bash
# Every program and script asked for its usage or its version: it prints
# that on standard output and exits 0 at once, without a window or a sound
# device (the disk audio file a started show would write stays absent), and
# every one names the one version the project's CMakeLists.txt gives.
set -u
BUILD=$1
SRC=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
version=$(sed -n 's/^project(orvalis VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
[ -n "$version" ] || fail "no version in $SRC/CMakeLists.txt"

# name, the command that runs it
programs=(
    "orvalis $BUILD/bin/orvalis"
    "modrender $BUILD/bin/modrender"
    "orvalis-capture $BUILD/bin/orvalis-capture"
    "soak $BUILD/bin/soak"
    "song-report $BUILD/bin/song-report"
    "orvalis-video $SRC/scripts/video.sh"
    "release.sh $SRC/scripts/release.sh"
)
for entry in "${programs[@]}"; do
    name=${entry%% *}
    cmd=${entry#* }
    for arg in --help -h --version -V; do
        rm -f "$tmp/audio.raw"
        env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/audio.raw" \
            timeout 20 $cmd $arg >"$tmp/out" 2>"$tmp/err" </dev/null
        status=$?
        [ $status = 0 ] || fail "$name $arg: status $status ($(head -c 300 "$tmp/err"))"
        [ ! -e "$tmp/audio.raw" ] || fail "$name $arg opened the sound device"
        [ ! -s "$tmp/err" ] || fail "$name $arg wrote on standard error: $(head -c 300 "$tmp/err")"
        case $arg in
            --help|-h)
                grep -q "^usage: " "$tmp/out" || fail "$name $arg: no usage line: $(head -c 200 "$tmp/out")"
                grep -q -- "--version" "$tmp/out" || fail "$name $arg: the usage does not name --version" ;;
            *)
                [ "$(cat "$tmp/out")" = "$name $version" ] || fail "$name $arg printed '$(cat "$tmp/out")', not '$name $version'" ;;
        esac
    done
done
# The show's other arguments still start the show: a scale beside them is not
# mistaken for a request, and a request anywhere on the line is one.
env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/audio.raw" \
    timeout 20 "$BUILD/bin/orvalis" --scale 2 --version >"$tmp/out" 2>&1 </dev/null
[ "$(cat "$tmp/out")" = "orvalis $version" ] || fail "orvalis --scale 2 --version: '$(cat "$tmp/out")'"
echo "info e2e: ${#programs[@]} programs, usage and version, no device opened"
