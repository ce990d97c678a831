#!/usr/bin/env bash
# Fills DIR (default build/gamemods) with the MOD files of a few Debian game
# packages: real modules that nobody on the project chose or wrote, for the
# tests that compare the player with reference players. The packages are
# downloaded (not installed) and only their .mod files kept; a DIR that
# already holds them is left alone. Without a package source the tests that
# want these modules skip.
#   scripts/gamemods.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/gamemods}
packages="circuslinux-data madbomber-data tecnoballz-data"
[ -f "$dir/.complete" ] && exit 0
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
(
    cd "$work"
    # As root apt fetches as its own user, which needs to write here.
    chmod 777 .
    apt-get download -qq $packages
) || {
    echo "gamemods: could not download $packages; the tests that play them skip" >&2
    exit 0
}
for deb in "$work"/*.deb; do
    pkg=$(basename "$deb" | cut -d_ -f1)
    mkdir -p "$work/x/$pkg"
    dpkg-deb -x "$deb" "$work/x/$pkg"
    find "$work/x/$pkg" -iname '*.mod' -type f | while read -r f; do
        cp "$f" "$dir/$pkg-$(basename "$f")"
    done
done
touch "$dir/.complete"
echo "gamemods: $(ls "$dir" | wc -l) modules in $dir"
