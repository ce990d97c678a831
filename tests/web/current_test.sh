#!/usr/bin/env bash
# scripts/web.sh on a browser build that is current configures nothing and
# builds nothing: what --serve runs before it serves, so it serves at once.
#   current_test.sh HOST_BUILD WEB_BUILD
# Run after the page was built (ctest in build-web); a source changed since
# then is built here, and the test says the tree was not current.
set -euo pipefail
host=$1 web=$2
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
out=$(bash "$(dirname "$0")/../../scripts/web.sh" "$host" 2>&1) || {
    printf '%s\n' "$out"
    echo "FAIL: scripts/web.sh failed"
    exit 1
}
# The script hides what CMake says while it configures; a configure run
# always writes the build files again.
work=$(grep -E 'Re-running CMake|Building|Linking|Generating' <<<"$out" || true)
for made in "$host/build.ninja" "$web/build.ninja"; do
    if [ "$made" -nt "$marker" ]; then work+=$'\n'"configured again: ${made%/*}"; fi
done
if [ -n "$work" ]; then
    printf '%s\n' "$work"
    echo "FAIL: scripts/web.sh configured or built a current tree again"
    exit 1
fi
echo "ok: scripts/web.sh on a current tree configures and builds nothing"
