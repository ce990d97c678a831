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
install_missing ffmpeg zip python3  # the video script's test, the release script's; the summary
san=${ORVALIS_SANITIZE:-}
case $san in
    "" | address | thread) ;;
    *) echo "test.sh: ORVALIS_SANITIZE must be empty, address or thread (the fuzzer: scripts/fuzz.sh)" >&2; exit 2 ;;
esac
dir=build${san:+-$san}
arm=0
[ -n "$san" ] || [ "${ORVALIS_ARM:-1}" = 0 ] || arm=1

# Each suite leaves its results in a folder the summary reads at the end;
# a suite the run did not reach has none there, and is named as not run.
summary=$PWD/scripts/test_summary.py
results="" job="" signal=""
suites=()
finish() {
    local rc=$?
    trap '' INT TERM
    if [ -n "$job" ]; then
        python3 "$summary" "${suites[@]}" || [ $rc != 0 ] || rc=1
    fi
    [ -z "$results" ] || rm -rf "$results"
    if [ -n "$signal" ]; then
        trap - "$signal"
        kill -"$signal" $$
    fi
    exit $rc
}
# The steps run as a process group of their own, so that a SIGINT or
# SIGTERM to this script, from the terminal or to it alone, stops every
# program they started: a test left running would outlive the run and
# write its results after they were removed. Then the summary of what ran,
# and the run dies of the signal.
stop() {
    trap '' INT TERM
    signal=$1
    job=${job:-${!:-}}
    if [ -n "$job" ]; then
        kill -"$signal" -- -"$job" 2>/dev/null || true
        wait "$job" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 -- -"$job" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- -"$job" 2>/dev/null || true
    fi
    exit 1
}
trap finish EXIT
trap 'stop INT' INT
trap 'stop TERM' TERM

results=$(mktemp -d)
export ORVALIS_RESULTS=$results  # where scripts/arm.sh puts its suites' files
suites=("host${san:+ ($san)}" "$results/host.xml")
[ $arm = 0 ] || suites+=(ARMv4T "$results/arm-v4t.xml" armel "$results/arm-debian.xml" device "$results/device.log")
steps() {
    build_tree "${san:-plain}" "$dir"
    scripts/gamemods.sh "$dir/gamemods" # real modules for the reference comparisons
    (cd "$dir" && ctest --output-on-failure -j2 --output-junit "$results/host.xml" ${ORVALIS_CTEST_ARGS:-})
    [ $arm = 0 ] || scripts/arm.sh "$dir"
}
set -m
steps </dev/null &
job=$!
set +m
wait $job
