#!/usr/bin/env bash
# Cross-builds the core (everything but the SDL front end) for 32-bit ARM
# with software floating point, the kind of machine the show is made for, and
# runs its tests under qemu-arm: the unit tests, the check that no per-pixel
# or per-sample function does floating point, and the comparison of its
# pictures and sound with the host build's.
#   scripts/arm.sh [HOST_BUILD]    HOST_BUILD defaults to build/
# The media generators only run on the host, so the host build gives them.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user googletest

host=$(realpath "${1:-build}")
[ -f "$host/CMakeCache.txt" ] || { echo "arm.sh: no host build in $host (run ./test.sh first)" >&2; exit 1; }
cmake --build "$host" --target orvalis_media
build_tree build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
    -DORVALIS_WITH_SDL=OFF -DORVALIS_BUILD_BENCH=OFF \
    -DORVALIS_ASSET_DIR="$host/assets/media" -DORVALIS_HOST_BUILD="$host"
cd build-arm
ctest --output-on-failure -j2 ${ORVALIS_ARM_CTEST_ARGS:-}
