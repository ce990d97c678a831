#!/usr/bin/env bash
# What `cmake --install` and the packages made from it hold, and that the
# installed programs work away from the source and build trees: the show
# starts headless and ends on SIGTERM, modrender renders the song,
# orvalis-video finds the capture tool installed beside it.
set -u
. "$(dirname "$0")/lib.bash" "$1"
SRC=$2
prefix=$tmp/prefix
cmake --install "$BUILD" --prefix "$prefix" >"$tmp/out" 2>&1 || fail "cmake --install failed"
installed=(bin/orvalis bin/modrender bin/orvalis-capture bin/orvalis-video
    share/man/man6/orvalis.6 share/orvalis/formula3.mod
    share/doc/orvalis/README.md share/doc/orvalis/docs/ARCHITECTURE.md share/doc/orvalis/docs/TESTING.md
    share/doc/orvalis/LICENSE share/doc/orvalis/CHANGELOG.md)
for f in "${installed[@]}"; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
    case $f in bin/*) [ -x "$prefix/$f" ] || fail "installed without execute permission: $f" ;; esac
done

# Started from an empty folder, so nothing is found beside a source tree.
mkdir "$tmp/run"
cd "$tmp/run"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/run/sound.raw" SDL_DISKAUDIODELAY=46 \
    "$prefix/bin/orvalis" >"$tmp/out" 2>&1 &
show_pid=$!
sleep 1
kill -0 "$show_pid" 2>/dev/null || fail "the installed show ended before SIGTERM"
kill -TERM "$show_pid"
rc=0
wait "$show_pid" || rc=$?
show_pid=""
[ $rc -eq 143 ] || fail "SIGTERM ended the installed show with status $rc"
[ -s "$tmp/run/sound.raw" ] || fail "the installed show played no sound"

"$prefix/bin/modrender" "$prefix/share/orvalis/formula3.mod" song.wav --seconds 1 >"$tmp/out" 2>&1 ||
    fail "the installed modrender failed"
[ "$(head -c 4 song.wav)" = RIFF ] || fail "the installed modrender wrote no WAV"
"$prefix/bin/orvalis-video" --help | grep -q "^usage: orvalis-video OUT" ||
    fail "the installed orvalis-video's usage does not go by its name"
if command -v ffmpeg >/dev/null; then
    env -u ORVALIS_CAPTURE "$prefix/bin/orvalis-video" clip.mkv --scale 1 --from 100 --to 101 >"$tmp/out" 2>&1 ||
        fail "the installed orvalis-video failed"
    [ -s clip.mkv ] || fail "the installed orvalis-video wrote nothing"
fi

# The packages hold what the install holds.
cpack --config "$BUILD/CPackConfig.cmake" -G TGZ -B "$tmp/pkg" >"$tmp/out" 2>&1 || fail "cpack -G TGZ failed"
tar -tzf "$tmp"/pkg/orvalis-*.tar.gz >"$tmp/list" || fail "no tarball"
for f in "${installed[@]}"; do
    grep -q "/$f\$" "$tmp/list" || fail "not in the tarball: $f"
done
if command -v dpkg-shlibdeps >/dev/null; then
    cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/out" 2>&1 || fail "cpack -G DEB failed"
    deb=$(ls "$tmp"/pkg/orvalis_*.deb)
    dpkg-deb -c "$deb" >"$tmp/list"
    for f in "${installed[@]}"; do
        grep -q "\./usr/$f\$" "$tmp/list" || fail "not in the Debian package: $f"
    done
    dpkg-deb -f "$deb" Depends | grep -q libsdl1.2 || fail "the Debian package does not depend on SDL 1.2"
fi
echo "install e2e: ok"
