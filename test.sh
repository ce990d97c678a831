#!/usr/bin/env bash
# Installs missing packages, builds and runs every test.
#   ./test.sh                          plain build in build/ (preset plain)
#   ORVALIS_SANITIZE=address ./test.sh  ASan+UBSan build in build-address/ (preset address)
#   ORVALIS_SANITIZE=thread ./test.sh   TSan build in build-thread/ (preset thread)
# The plain run then cross-builds for the ARM target and tests that under
# qemu in build-arm/ (scripts/arm.sh; ORVALIS_ARM=0 leaves it out).
# The run ends with one summary of every suite, passed or not
# (scripts/test_summary.py): counts, skipped tests and why, failed tests.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
install_missing ffmpeg python3  # the video script's test; the summary
san=${ORVALIS_SANITIZE:-}
case $san in
    "" | address | thread) ;;
    *) echo "test.sh: ORVALIS_SANITIZE must be empty, address or thread (the fuzzer: scripts/fuzz.sh)" >&2; exit 2 ;;
esac
dir=build${san:+-$san}
arm=0
[ -n "$san" ] || [ "${ORVALIS_ARM:-1}" = 0 ] || arm=1

# Each suite leaves its results in the folder the summary reads; a suite
# the run did not reach has none there, and is named as not run. A run
# ended by a signal dies of it after the summary, whatever the summary says.
results=$(mktemp -d)
export ORVALIS_RESULTS=$results  # where scripts/arm.sh puts its suites' files
suites=("host${san:+ ($san)}" "$results/host.xml")
[ $arm = 0 ] || suites+=(ARMv4T "$results/arm-v4t.xml" armel "$results/arm-debian.xml" device "$results/device.log")
summary=$PWD/scripts/test_summary.py
finish() {
    local rc=$?
    python3 "$summary" "${suites[@]}" || [ $rc != 0 ] || rc=1
    rm -rf "$results"
    exit $rc
}
trap finish EXIT

build_tree "${san:-plain}" "$dir"
scripts/gamemods.sh "$dir/gamemods"  # real modules for the reference comparisons
cd "$dir"
ctest --output-on-failure -j2 --output-junit "$results/host.xml" ${ORVALIS_CTEST_ARGS:-}
cd ..
if [ $arm = 1 ]; then
    scripts/arm.sh "$dir"
fi
