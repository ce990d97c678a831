#!/usr/bin/env bash
# Cross-builds the core (everything but the SDL front end) for the machine
# the show is made for, an ARMv4T core with no floating-point unit, and runs
# its tests under qemu-arm. In build-arm/, on the ARMv4T runtime
# (scripts/v4t_runtime.sh) and under an ARMv4T CPU model: the scan of every
# object and linked program for instructions ARMv4T lacks, the check that no
# per-pixel or per-sample function does floating point, the comparison of
# its pictures and sound with the host build's, and the instruction counter
# of bench/arm with its driver. In build-arm-debian/, on Debian's armel
# runtime: the unit tests.
#   scripts/arm.sh [--build-only] [HOST_BUILD]    HOST_BUILD defaults to build/
# --build-only stops before the tests (bench/report.sh counts with the build).
# With ORVALIS_RESULTS set (./test.sh does), each suite leaves its results
# there for the run's summary: arm-v4t.xml, arm-debian.xml (ctest's junit)
# and device.log (the device check's lines and its exit status).
# The media generators only run on the host, so the host build gives them.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user googletest

# libpng and zlib for the unit tests' ARM build: Debian's armel packages
# (ARMv5TE), unpacked rather than installed (their versions need not match the host's, which multi-arch
# installation would demand).
arm_deps() {
    local dir=$1
    [ -f "$dir/usr/lib/arm-linux-gnueabi/libpng16.a" ] && [ -f "$dir/usr/lib/arm-linux-gnueabi/libz.a" ] && return 0
    armel_unpack "$dir" libpng-dev:armel libpng16-16:armel zlib1g-dev:armel zlib1g:armel
}

test=1
if [ "${1:-}" = --build-only ]; then
    test=0
    shift
fi
host=$(realpath "${1:-build}")
[ -f "$host/CMakeCache.txt" ] || { echo "arm.sh: no host build in $host (run ./test.sh first)" >&2; exit 1; }
cmake --build "$host" --target orvalis_media
arm_media=-DORVALIS_ASSET_DIR="$host/assets/media"

# The programs, their checks and the counts, on the ARMv4T runtime (built
# once, then reused while its inputs are unchanged). A tree built before, or
# on another build of the runtime, starts afresh: the toolchain's flags only
# enter at the first configuration, and the runtime's libraries are no
# dependency of the links.
scripts/v4t_runtime.sh build-arm/v4t
if ! cmp -s build-arm/v4t/stamp build-arm/v4t-stamp-used; then
    find build-arm -mindepth 1 -maxdepth 1 ! -name v4t -exec rm -rf {} +
    cp build-arm/v4t/stamp build-arm/v4t-stamp-used
fi
build_tree arm build-arm "$arm_media" -DORVALIS_HOST_BUILD="$host"
[ $test = 1 ] || exit 0

# The GoogleTest unit tests on Debian's runtime (ARMv5TE): GoogleTest needs
# the whole C++ library, which exists for armel only in that build.
mkdir -p build-arm-debian
arm_deps "$PWD/build-arm-debian/deps"
build_tree arm-debian build-arm-debian "$arm_media"
# arm_ctest DIR SUITE: the tests of the build tree DIR.
arm_ctest() {
    (cd "$1" && ctest --output-on-failure -j2 ${ORVALIS_RESULTS:+--output-junit "$ORVALIS_RESULTS/$2.xml"} \
        ${ORVALIS_ARM_CTEST_ARGS:-})
}
arm_ctest build-arm arm-v4t
arm_ctest build-arm-debian arm-debian

# The show as a handheld runs it: its package, built, scanned and started.
scripts/device.sh "$host"
log=${ORVALIS_RESULTS:+$ORVALIS_RESULTS/device.log}
rc=0
bash tests/arm/device_check.sh build-device 2>&1 | tee "${log:-/dev/null}" || rc=$?
[ -z "$log" ] || echo "exit: $rc" >>"$log"
exit $rc
