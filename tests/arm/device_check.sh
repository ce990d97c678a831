#!/usr/bin/env bash
# The device package as a handheld gets it (scripts/device.sh): the archive
# unpacks into orvalis/ with the program, its launcher and its text; the
# program asks for nothing but the C library and SDL 1.2; and started under
# qemu-arm on Debian's armel C library and SDL 1.2 (with the libraries SDL
# itself needs) standing in for the device's, it plays: the start-up lines
# come, sound is written, and SIGTERM ends it with status 143.
#   device_check.sh BUILD_DEVICE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/expect.sh"
. "$here/../../scripts/common.sh"
dir=$(realpath "${1:?usage: device_check.sh BUILD_DEVICE}")
tarball=$dir/orvalis-device.tar.gz
[ -f "$tarball" ] || { echo "device_check: no $tarball (scripts/device.sh makes it)" >&2; exit 1; }

# The device's libraries: Debian's armel SDL 1.2 and what it needs, unpacked.
root=$dir/root
if [ ! -e "$root/usr/lib/arm-linux-gnueabi/libSDL-1.2.so.0" ]; then
    pkgs=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
        --no-enhances libsdl1.2debian:armel | grep -v '^[ <]' | grep -v elogind | sort -u)
    armel_unpack "$root" $pkgs
    [ -e "$root/usr/lib/arm-linux-gnueabi/libSDL-1.2.so.0" ] || { echo "device_check: no armel SDL" >&2; exit 1; }
fi

tmp=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
tar -xzf "$tarball" -C "$tmp"
listing=$(cd "$tmp" && find . -mindepth 1 -printf '%M %p\n' | sort -k2)
want=$(printf '%s\n' "drwxr-xr-x ./orvalis" "-rw-r--r-- ./orvalis/README.txt" \
    "-rwxr-xr-x ./orvalis/orvalis" "-rwxr-xr-x ./orvalis/orvalis.gpe")
expect "the archive holds orvalis/ with the program, launcher and text" 0 \
    "$([ "$listing" = "$want" ] && echo 0 || echo 1)" "" "$listing"
out=$(sh -n "$tmp/orvalis/orvalis.gpe" 2>&1) && rc=0 || rc=$?
expect "the launcher is a shell script" 0 $rc "" "$out"
out=$(grep -E '^(Start|A |B |L |R |X |Y |Up)' "$tmp/orvalis/README.txt" | wc -l)
expect "the text names the buttons" 0 "$([ "$out" -ge 8 ] && echo 0 || echo 1)" "" "$out lines"
needed=$(arm-linux-gnueabi-readelf -d "$tmp/orvalis/orvalis" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | xargs)
expect "the program needs only the C library and SDL 1.2" 0 0 "libSDL-1.2.so.0 libc.so.6 libm.so.6" "$needed"

# Debian's armel C library is ARMv5TE, so qemu keeps its default CPU here;
# the program's own code is proved ARMv4T by the scan in device.sh.
raw=$tmp/sound.raw
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$raw SDL_DISKAUDIODELAY=46 \
    qemu-arm -L "$root" "$tmp/orvalis/orvalis" >"$tmp/out" 2>"$tmp/err" &
pid=$!
# Two seconds of sound (44100 16-bit frames a second), within a minute.
for _ in $(seq 600); do
    [ "$(stat -c %s "$raw" 2>/dev/null || echo 0)" -ge 176400 ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
kill -TERM $pid 2>/dev/null || true
rc=0
wait $pid || rc=$?
pid=
expect "the device program plays and ends by SIGTERM with 143" 143 $rc "Initializing graphic..." \
    "$(cat "$tmp/out" "$tmp/err")"
loud=$(head -c 176400 "$raw" 2>/dev/null | tail -c 88200 | tr -d '\000' | wc -c)
expect "its second second of sound is not silent" 0 "$([ "$loud" -gt 0 ] && echo 0 || echo 1)" "" "$loud bytes"
exit $failed
