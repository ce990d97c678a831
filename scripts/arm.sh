#!/usr/bin/env bash
# Cross-builds the core (everything but the SDL front end) for the machine
# the show is made for, an ARMv4T core with no floating-point unit, and runs
# its tests under qemu-arm: the unit tests, the scan for instructions ARMv4T
# lacks, the check that no per-pixel or per-sample function does floating
# point, the comparison of its pictures and sound with the host build's, and
# the instruction counter of bench/arm with its driver.
#   scripts/arm.sh [--build-only] [HOST_BUILD]    HOST_BUILD defaults to build/
# --build-only stops before the tests (bench/report.sh counts with the build).
# The media generators only run on the host, so the host build gives them.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user googletest

# libpng and zlib for ARM: Debian's armel packages, unpacked rather than
# installed (their versions need not match the host's, which multi-arch
# installation would demand).
arm_deps() {
    local dir=$1 pkgs="libpng-dev libpng16-16 zlib1g-dev zlib1g"
    [ -f "$dir/usr/lib/arm-linux-gnueabi/libpng16.a" ] && [ -f "$dir/usr/lib/arm-linux-gnueabi/libz.a" ] && return 0
    if ! dpkg --print-foreign-architectures | grep -qx armel; then
        [ "$(id -u)" = 0 ] || { echo "arm.sh: armel packages needed (run as root once)" >&2; return 1; }
        dpkg --add-architecture armel
        apt-get update -qq
    fi
    mkdir -p "$dir/debs"
    local list=""
    for p in $pkgs; do list="$list $p:armel"; done
    if ! (cd "$dir/debs" && apt-get download -q $list 2>/dev/null); then
        apt-get update -qq
        (cd "$dir/debs" && apt-get download -q $list)
    fi
    for d in "$dir"/debs/*.deb; do dpkg-deb -x "$d" "$dir"; done
}

test=1
if [ "${1:-}" = --build-only ]; then
    test=0
    shift
fi
host=$(realpath "${1:-build}")
[ -f "$host/CMakeCache.txt" ] || { echo "arm.sh: no host build in $host (run ./test.sh first)" >&2; exit 1; }
cmake --build "$host" --target orvalis_media
mkdir -p build-arm
arm_deps "$PWD/build-arm/deps"
build_tree build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
    -DORVALIS_WITH_SDL=OFF -DORVALIS_BUILD_BENCH=OFF -DORVALIS_ARM_DEPS="$PWD/build-arm/deps" \
    -DORVALIS_ASSET_DIR="$host/assets/media" -DORVALIS_HOST_BUILD="$host"
[ $test = 1 ] || exit 0
cd build-arm
ctest --output-on-failure -j2 ${ORVALIS_ARM_CTEST_ARGS:-}
