#!/usr/bin/env bash
# Checks a release as scripts/release.sh writes it, as someone who downloads
# it would use it:
#   - the sums file lists exactly the four artifacts and their sums hold;
#   - each archive holds what it should, in one folder of its own; the
#     desktop programs need of the system only the C library and SDL 1.2,
#     the device's program is ARM code; the MP4 is the whole show;
#   - the desktop tarball, unpacked in a clean Debian root that has SDL 1.2's
#     runtime and nothing to build with, answers --version, plays the show
#     headless for a few seconds with SDL's dummy picture and disk sound and
#     ends on SIGTERM, and the sound it played is modrender's render of the
#     song it carries.
#   tests/release/check.sh DIST VERSION ROOT
# ROOT is made with debootstrap (as root, from the machine's Debian mirror and
# release) when missing or made from another package list, then reused.
set -u
[ $# = 3 ] || { echo "usage: check.sh DIST VERSION ROOT" >&2; exit 2; }
dist=$(realpath "$1")
version=$2
root=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/live_audio.bash"
tmp=$(mktemp -d)
pid="" run="" making=""
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$tmp"
    [ -z "$run" ] || rm -rf "$run"
    # A root half made is made again next time.
    [ -z "$making" ] || rm -rf "$making"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
fail() { echo "FAIL: $*"; exit 1; }

desktop=orvalis-$version-linux-x86_64
device=orvalis-$version-device
web=orvalis-$version-web
video=orvalis-$version.mp4
sums=orvalis-$version.sha256

# The sums: one line per artifact, each holding.
[ -f "$dist/$sums" ] || fail "no $sums in $dist"
listed=$(awk '{ print $2 }' "$dist/$sums" | sort | tr '\n' ' ')
expected=$(printf '%s\n' "$desktop.tar.gz" "$device.tar.gz" "$web.zip" "$video" | sort | tr '\n' ' ')
[ "$listed" = "$expected" ] || fail "$sums lists '$listed', not '$expected'"
(cd "$dist" && sha256sum --quiet -c "$sums") || fail "a sum in $sums does not hold"
echo "sums: the four artifacts, all holding"

# has LIST FILE...: every FILE is in the archive's listing.
has() {
    local list=$1 f
    shift
    for f in "$@"; do grep -qx "$f" "$list" || fail "$f is not in the archive"; done
}
# one_folder LIST FOLDER: everything in the archive is inside FOLDER.
one_folder() {
    local stray
    stray=$(grep -v "^$2\(/\|$\)" "$1" | head -n 3)
    [ -z "$stray" ] || fail "outside $2/ in the archive: $stray"
}

tar -tzf "$dist/$desktop.tar.gz" | sed 's|/$||' >"$tmp/desktop.list" || fail "$desktop.tar.gz does not unpack"
one_folder "$tmp/desktop.list" "$desktop"
has "$tmp/desktop.list" "$desktop/README.txt" "$desktop/bin/orvalis" "$desktop/bin/modrender" \
    "$desktop/bin/orvalis-capture" "$desktop/bin/orvalis-video" "$desktop/share/man/man6/orvalis.6" \
    "$desktop/share/orvalis/formula3.mod" "$desktop/share/doc/orvalis/LICENSE" \
    "$desktop/share/doc/orvalis/CHANGELOG.md" "$desktop/share/doc/orvalis/README.md"
tar -xzf "$dist/$desktop.tar.gz" -C "$tmp"
for p in orvalis modrender orvalis-capture; do
    needed=$(readelf -d "$tmp/$desktop/bin/$p" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
        grep -vx 'libc.so.6\|libm.so.6\|ld-linux-x86-64.so.2\|libSDL-1.2.so.0' | tr '\n' ' ')
    [ -z "$needed" ] || fail "bin/$p needs $needed besides the C library and SDL 1.2"
    newest=$(objdump -T "$tmp/$desktop/bin/$p" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -n 1)
    [ "$(printf '%s\n' "$newest" GLIBC_2.36 | sort -V | tail -n 1)" = GLIBC_2.36 ] ||
        fail "bin/$p needs $newest, newer than the glibc 2.36 its README names"
done
grep -q "orvalis $version" "$tmp/$desktop/share/man/man6/orvalis.6" || fail "the manual page does not give version $version"
echo "desktop: $(wc -l <"$tmp/desktop.list") entries; the programs need only the C library and SDL 1.2 (glibc <= 2.36)"

tar -tzf "$dist/$device.tar.gz" | sed 's|/$||' >"$tmp/device.list" || fail "$device.tar.gz does not unpack"
one_folder "$tmp/device.list" orvalis
has "$tmp/device.list" orvalis/orvalis orvalis/orvalis.gpe orvalis/README.txt
mkdir "$tmp/device"
tar -xzf "$dist/$device.tar.gz" -C "$tmp/device"
readelf -h "$tmp/device/orvalis/orvalis" | grep -q 'Machine: *ARM' || fail "the device's orvalis is no ARM program"
echo "device: orvalis (ARM), its launcher and its README"

unzip -Z1 "$dist/$web.zip" | sed 's|/$||' | sort >"$tmp/web.list" || fail "$web.zip does not unpack"
printf '%s\n' "$web" "$web/HOSTING.txt" "$web/index.html" "$web/orvalis.js" "$web/orvalis.wasm" | sort >"$tmp/web.expected"
cmp -s "$tmp/web.list" "$tmp/web.expected" || fail "$web.zip holds $(tr '\n' ' ' <"$tmp/web.list")"
echo "web: the page's three files and HOSTING.txt"

streams=$(ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 "$dist/$video" | tr '\n' ' ')
[ "$streams" = "h264,960,720 aac, " ] || [ "$streams" = "h264,960,720 aac " ] || fail "$video has the streams $streams"
seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$dist/$video")
awk -v s="$seconds" 'BEGIN { exit !(s > 170 && s < 180) }' || fail "$video lasts $seconds s, not the whole show"
echo "video: H.264 960x720 and AAC, $seconds s"

# The clean root: Debian's minimal base of this machine's release and SDL 1.2's
# runtime with what it depends on; no compiler, no development package.
packages="libsdl1.2debian"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p; s/^deb \(http[^ ]*debian\) .*/\1/p' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
recipe="debootstrap --variant=minbase --include=$packages $suite $mirror"
if [ "$(cat "$root/.recipe" 2>/dev/null)" != "$recipe" ]; then
    if [ "$(id -u)" != 0 ] || [ -z "$suite" ]; then
        echo "SKIP: the clean-root run needs root and a Debian release (debootstrap and chroot)"
        exit 77
    fi
    command -v debootstrap >/dev/null || fail "no debootstrap (scripts/release.sh --test installs it)"
    echo "clean root: $recipe (once)"
    rm -rf "$root" "$root.part"
    making=$root.part
    debootstrap --variant=minbase --include="$packages" "$suite" "$root.part" "$mirror" >"$tmp/debootstrap.log" 2>&1 ||
        { tail -n 20 "$tmp/debootstrap.log"; fail "debootstrap failed"; }
    echo "$recipe" >"$root.part/.recipe"
    mv "$root.part" "$root"
    making=""
fi
[ "$(id -u)" = 0 ] || { echo "SKIP: the clean-root run needs root (chroot)"; exit 77; }
for tool in cc gcc g++ c++ clang make; do
    [ -z "$(chroot "$root" sh -c "command -v $tool" 2>/dev/null)" ] || fail "the clean root has $tool"
done
dev=$(chroot "$root" dpkg-query -W -f '${Package}\n' | grep -- '-dev$' | tr '\n' ' ')
[ -z "$dev" ] || fail "the clean root has development packages: $dev"

run=$(mktemp -d "$root/tmp/release.XXXXXX")
inside=${run#"$root"}
tar -xzf "$dist/$desktop.tar.gz" -C "$run"
# Inside the root, with nothing of this machine's environment.
in_root() { chroot "$root" env -i PATH=/usr/bin:/bin HOME=/tmp "$@"; }
got=$(in_root "$inside/$desktop/bin/orvalis" --version 2>&1) || fail "orvalis --version failed in the clean root: $got"
[ "$got" = "orvalis $version" ] || fail "orvalis --version says '$got' in the clean root"
# Not through in_root: the signal must reach the show itself.
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/tmp SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$inside/live.raw" SDL_DISKAUDIODELAY=46 "$inside/$desktop/bin/orvalis" >"$tmp/show.out" 2>&1 &
pid=$!
sleep 5
kill -0 "$pid" 2>/dev/null || { cat "$tmp/show.out"; fail "the show ended early in the clean root"; }
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
pid=""
[ $rc = 143 ] || { cat "$tmp/show.out"; fail "SIGTERM ended the show with status $rc in the clean root"; }
in_root "$inside/$desktop/bin/modrender" "$inside/$desktop/share/orvalis/formula3.mod" "$inside/song.wav" \
    --seconds 10 >"$tmp/render.out" 2>&1 || { cat "$tmp/render.out"; fail "modrender failed in the clean root"; }
bytes=$(stat -c %s "$run/live.raw")
[ "$bytes" -gt 200000 ] || fail "the show played only $bytes bytes of sound in 5 seconds"
matched=$(live_equals_render "$run/live.raw" "$run/song.wav") || fail "the show's sound in the clean root is not modrender's render"
in_root "$inside/$desktop/bin/orvalis-capture" --out "$inside/frames" --from 1200 --to 1203 >"$tmp/capture.out" 2>&1 ||
    { cat "$tmp/capture.out"; fail "orvalis-capture failed in the clean root"; }
frame=$(ls "$run"/frames/*.png 2>/dev/null | head -n 1)
[ -n "$frame" ] && [ "$(head -c 8 "$frame" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "orvalis-capture wrote no PNG frame"
echo "clean root: the show ran 5 s and ended on SIGTERM (143); its sound = modrender's ($matched); capture wrote a PNG"
echo "release check: ok"
