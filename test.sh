#!/usr/bin/env bash
# Installs missing packages, builds and runs every test.
#   ./test.sh                          plain build in build/ (preset plain)
#   ORVALIS_SANITIZE=address ./test.sh  ASan+UBSan build in build-address/ (preset address)
#   ORVALIS_SANITIZE=thread ./test.sh   TSan build in build-thread/ (preset thread)
# The plain run then cross-builds for the ARM target and tests that under
# qemu in build-arm/ (scripts/arm.sh; ORVALIS_ARM=0 leaves it out).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
install_missing ffmpeg zip  # the video script's test, the release script's
san=${ORVALIS_SANITIZE:-}
case $san in
    "" | address | thread) ;;
    *) echo "test.sh: ORVALIS_SANITIZE must be empty, address or thread (the fuzzer: scripts/fuzz.sh)" >&2; exit 2 ;;
esac
dir=build${san:+-$san}
build_tree "${san:-plain}" "$dir"
scripts/gamemods.sh "$dir/gamemods"  # real modules for the reference comparisons
cd "$dir"
ctest --output-on-failure -j2 ${ORVALIS_CTEST_ARGS:-}
cd ..
if [ -z "$san" ] && [ "${ORVALIS_ARM:-1}" != 0 ]; then
    scripts/arm.sh "$dir"
fi
