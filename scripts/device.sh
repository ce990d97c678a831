#!/usr/bin/env bash
# Builds the show as a handheld of its class runs it and packs it:
# build-device/orvalis-device.tar.gz holds orvalis (ARMv4T ARM code, soft
# float, linked dynamically against the device's C library and SDL 1.2 and
# nothing else, with the compiler's helper routines built for ARMv4T linked
# in), a launcher, orvalis.gpe, and README.txt (what it is, how to start it,
# its buttons).
#   scripts/device.sh [HOST_BUILD]    HOST_BUILD (default build/) gives the media
# The program's text is scanned like the other ARM programs: any instruction
# newer than ARMv4T fails the build, as does a library beyond C and SDL.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing g++-arm-linux-gnueabi binutils-arm-linux-gnueabi
triple=arm-linux-gnueabi
out=$PWD/build-device

# The media generators run on the host; only their outputs are needed.
host=$(realpath -m "${1:-build}")
[ -f "$host/CMakeCache.txt" ] || cmake --preset plain -B "$host" >/dev/null
cmake --build "$host" --target orvalis_media

# SDL 1.2's headers and library as the device has them: Debian's armel
# packages, unpacked rather than installed.
sdl_deps() {
    local dir=$1
    [ -f "$dir/usr/lib/$triple/libSDL.so" ] && [ -f "$dir/usr/include/SDL/SDL.h" ] && return 0
    armel_unpack "$dir" libsdl1.2-dev:armel libsdl1.2debian:armel
}
mkdir -p "$out"
sdl_deps "$out/deps"
rt=$PWD/build-arm/v4t
scripts/v4t_runtime.sh "$rt"

# The compiler's own helper library and C++ runtime are ARMv5TE: the
# ARMv4T helpers of the runtime script come first on the library path and
# are linked in, and the few calls of the C++ library's templates are
# answered by the runtime's C++ support unit, built here against the
# device's C library, so no libstdc++ or libgcc_s is needed (--as-needed
# drops them).
flags="-march=armv4t -mtune=arm920t -marm -mfloat-abi=soft"
mkdir -p "$out/cxx"
$triple-g++ $flags -std=c++20 -O2 -fno-exceptions -fno-rtti -Wall -Wextra -Werror -Wno-psabi \
    -c scripts/v4t/cxxrt.cpp -o "$out/cxx/cxxrt.o"
sdl_lib=$out/deps/usr/lib/$triple
cmake --preset arm-debian -B "$out/build" -DORVALIS_WITH_SDL=ON -DORVALIS_ARM_DEPS= -DORVALIS_BUILD_TESTS=OFF \
    -DORVALIS_ASSET_DIR="$host/assets/media" \
    -DSDL_INCLUDE_DIR="$out/deps/usr/include/SDL" -DSDL_LIBRARY="$sdl_lib/libSDL.so" \
    -DCMAKE_C_FLAGS="$flags -Wno-psabi" -DCMAKE_CXX_FLAGS="$flags -Wno-psabi -fno-exceptions -fno-rtti" \
    -DCMAKE_SKIP_BUILD_RPATH=ON \
    -DCMAKE_EXE_LINKER_FLAGS="-static-libgcc -L$rt/libgcc -Wl,--as-needed -Wl,--allow-shlib-undefined -Wl,-rpath-link,$sdl_lib" \
    -DCMAKE_CXX_STANDARD_LIBRARIES="$out/cxx/cxxrt.o" >/dev/null
cmake --build "$out/build" --target orvalis
prog=$out/build/bin/orvalis

needed=$($triple-readelf -d "$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
if [ "$needed" != "libSDL-1.2.so.0 libc.so.6 libm.so.6 " ]; then
    echo "device.sh: orvalis needs $needed; only the C library and SDL 1.2 are on the device" >&2
    exit 1
fi
bash tests/arm/v4tcheck.sh --code-only "$triple-objdump" "$triple-readelf" "$prog"

stage=$out/stage/orvalis
rm -rf "$out/stage"
mkdir -p "$stage"
cp "$prog" "$stage/orvalis"
$triple-strip "$stage/orvalis"
cp scripts/device/orvalis.gpe scripts/device/README.txt "$stage/"
chmod 755 "$stage" "$stage/orvalis" "$stage/orvalis.gpe"
chmod 644 "$stage/README.txt"
tar -C "$out/stage" --owner=0 --group=0 --numeric-owner -czf "$out/orvalis-device.tar.gz.part" orvalis
mv "$out/orvalis-device.tar.gz.part" "$out/orvalis-device.tar.gz"
echo "device.sh: $out/orvalis-device.tar.gz ($(stat -c %s "$out/orvalis-device.tar.gz") bytes)"
