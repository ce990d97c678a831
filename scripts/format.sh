#!/usr/bin/env bash
# Formats every C and C++ file the repository tracks with .clang-format.
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists the files that differ
#                               and fails if there are any
# Debian 12's clang-format (14) is the reference: other versions may place
# a few breaks differently.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing clang-format
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
    bad=()
    for f in "${files[@]}"; do
        clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
    done
    if [ ${#bad[@]} -gt 0 ]; then
        echo "Not formatted (run scripts/format.sh): ${bad[*]}" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files as .clang-format wants them"
else
    clang-format -i "${files[@]}"
fi
