#!/usr/bin/env bash
# Every configure preset of CMakePresets.json configures a fresh tree, where
# its compiler and, for the ARM trees, the ARMv4T runtime are at hand (a
# preset whose tools are missing is named and left out). The cross and
# browser presets take their media and reference programs from the host
# build that runs this test.
#   presets.sh SOURCE_DIR HOST_BUILD
set -u
src=$1
host=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$src"
fail=0 ran=0
for preset in $(cmake --list-presets=configure | sed -n 's/^  "\([^"]*\)".*/\1/p'); do
    need=""
    case $preset in
        fuzz) command -v clang++ >/dev/null || need="clang" ;;
        arm) [ -f build-arm/v4t/stamp ] || need="build-arm/v4t (scripts/v4t_runtime.sh)" ;;
        arm-debian) command -v arm-linux-gnueabi-g++ >/dev/null || need="g++-arm-linux-gnueabi" ;;
        web) [ -f /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake ] || need="emscripten" ;;
    esac
    if [ -n "$need" ]; then
        echo "preset $preset: left out, no $need"
        continue
    fi
    ran=$((ran + 1))
    host_args=()
    case $preset in
        arm | arm-debian | web) host_args=(-DORVALIS_ASSET_DIR="$host/assets/media" -DORVALIS_HOST_BUILD="$host") ;;
    esac
    if cmake --preset "$preset" -B "$tmp/$preset" "${host_args[@]}" >"$tmp/$preset.log" 2>&1; then
        echo "preset $preset: configures"
    else
        echo "FAIL: preset $preset does not configure:"
        tail -n 20 "$tmp/$preset.log"
        fail=1
    fi
    rm -rf "${tmp:?}/$preset"
done
[ $ran -gt 0 ] || { echo "FAIL: no preset listed"; exit 1; }
exit $fail
