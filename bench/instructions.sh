#!/usr/bin/env bash
# Whole-process instruction counts (valgrind's callgrind) of modrender
# against libxmp (bench/tools/xmprender.cpp) rendering the same modules for
# the same number of frames to a 44100 Hz mono 16-bit WAV, libxmp at nearest
# neighbour; prints a Markdown table with the ratio per module.
#   bench/instructions.sh [BUILD] [MODULE...]   BUILD defaults to build
# Without modules: the show's song and the first module of the build's
# gamemods/ (scripts/gamemods.sh). Counts, not times: the machine's load
# does not move them.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing valgrind
build=${1:-build}
shift || true
cmake --build "$build" --target modrender xmprender >/dev/null
mods=("$@")
if [ ${#mods[@]} -eq 0 ]; then
    mods=("$build/assets/media/formula3.mod")
    first=$(ls "$build"/gamemods/*.mod 2>/dev/null | head -1 || true)
    [ -n "$first" ] && mods+=("$first")
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
echo "| module | frames | modrender | libxmp | libxmp / modrender |"
echo "|---|---|---|---|---|"
for m in "${mods[@]}"; do
    ours=$(count "$build/bin/modrender" "$m" "$tmp/ours.wav")
    frames=$(( ($(stat -c %s "$tmp/ours.wav") - 44) / 2 ))
    ref=$(count "$build/bin/xmprender" "$m" "$tmp/ref.wav" "$frames")
    awk -v n="$(basename "$m")" -v f="$frames" -v o="$ours" -v r="$ref" \
        'BEGIN { printf "| %s | %d | %d | %d | %.2f x |\n", n, f, o, r, r / o }'
done
