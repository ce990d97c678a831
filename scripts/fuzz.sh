#!/usr/bin/env bash
# Builds the module fuzzer (clang, libFuzzer, ASan+UBSan) in build-fuzz/ and
# runs it: the checking step, the loader, the player and the mixer on
# mutated module files.
#   scripts/fuzz.sh [SECONDS] [libFuzzer options...]    SECONDS defaults to 60
# The corpus grows in build-fuzz/corpus/ from the generated seeds
# (build-fuzz/seeds/) and the real modules in ../shared/modules; a crashing
# input is written to build-fuzz/artifacts/ and the script fails. Replay one
# with build-fuzz/bin/fuzz_module FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing clang libclang-rt-dev
seconds=${1:-60}
shift || true
dir=build-fuzz
cmake --preset fuzz >/dev/null
cmake --build "$dir" --target fuzz_module fuzz_seeds
mkdir -p "$dir/corpus" "$dir/seeds" "$dir/artifacts"
"$dir/bin/fuzz_seeds" "$dir/seeds"
corpora=("$dir/corpus" "$dir/seeds")
[ -d ../shared/modules ] && corpora+=(../shared/modules)
"$dir/bin/fuzz_module" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len=400000 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$@" "${corpora[@]}"
