#!/usr/bin/env bash
# The floating-point check must pass an integer pixel loop and fail each way
# floating point can get into one.
#   fpcheck_selftest.sh OBJDUMP READELF FIXTURE.o FIXTURE_VFP.o
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
objdump=$1 readelf=$2 fixture=$3 fixture_vfp=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

base='float fixture_frame_offset
float fixture_scale
check fixture_pixels
float fixture_pixels_float
float fixture_pixels_helper
float fixture_pixels_setup_each'

# name | sed script applied to the base list | object (empty: the soft-float one) |
# exit | text expected in the output
cases=(
"integer pixel loop passes|||0|1 per-pixel/per-sample checked"
"float in a pixel loop|s/float fixture_pixels_float/check fixture_pixels_float/||1|fixture_pixels_float uses floating point: __aeabi_"
"float in a helper of a pixel loop|s/float fixture_pixels_helper/check fixture_pixels_helper/;/fixture_scale/d||1|fixture_pixels_helper (through fpcheck_fixture.cpp.o:fixture_scale) uses floating point"
"per-frame function called per pixel|s/float fixture_pixels_setup_each/check fixture_pixels_setup_each/||1|fixture_pixels_setup_each calls fpcheck_fixture.cpp.o:fixture_frame_offset, which may use floating point"
"unlisted floating point|/fixture_scale/d||1|fixture_scale uses floating point (__aeabi_"
"listed function gone|\$a check fixture_gone||1|no function matches \"check fixture_gone\""
"object-qualified pattern|s/check fixture_pixels\$/check fpcheck_fixture.cpp.o:fixture_pix?ls/||0|1 per-pixel/per-sample checked"
"VFP instructions||vfp|1|objects built for a floating-point unit"
)

. "$here/expect.sh"
for c in "${cases[@]}"; do
    IFS='|' read -r name script which rc text <<<"$c"
    obj=$fixture
    [ "$which" = vfp ] && obj=$fixture_vfp
    printf '%s\n' "$base" | sed -e "$script" >"$tmp/list"
    out=$(bash "$here/fpcheck.sh" "$objdump" "$readelf" "$tmp/list" "$obj" 2>&1)
    expect "$name" "$rc" $? "$text" "$out"
done
exit $failed
