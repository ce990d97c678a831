#!/usr/bin/env bash
# The ARMv4T check must pass code built for ARMv4T and fail each way later
# instructions get into an object or a linked program.
#   v4tcheck_selftest.sh OBJDUMP READELF V4T.o ASM.o V5TE.o THUMB.o LINKED_V4T LINKED_DEBIAN
# LINKED_V4T is the fixture linked with the ARMv4T runtime, LINKED_DEBIAN
# the same code linked with Debian's armel C library and compiler helpers.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
objdump=$1 readelf=$2
declare -A obj=([v4t]=$3 [asm]=$4 [v5te]=$5 [thumb]=$6 [linked]=$7 [debian]=$8)

# name | [option] object | exit | text expected in the output (after "!": not in it)
cases=(
"ARMv4T code passes|v4t|0|1 files, ARMv4T only"
"later instructions by inline assembly|asm|1|fixture_later_asm(unsigned int, unsigned int*) uses clz ldrd strd pld smulbb smlabb qadd uxtb, not ARMv4T"
"an encoding with no defined result|asm|1|fixture_unpredictable() uses ldrh<UNPREDICTABLE>"
"the rest of that object still passes|asm|1|!fixture_leading_zeros"
"built for the compiler's default|v5te|1|is built for v5TE, not ARMv4T"
"clz chosen by the compiler|v5te|1|fixture_leading_zeros(unsigned int) uses clz"
"blx chosen by the compiler|v5te|1|fixture_call(int (*)(int), int) uses blx"
"Thumb code|thumb|1|fixture_call(int (*)(int), int) uses Thumb code"
"a program on the ARMv4T runtime passes|linked|0|1 files, ARMv4T only"
"a helper of Debian's runtime in a program|debian|1|v4tcheck_fixture_debian:__udivsi3 uses clz"
"Debian's C library in a program|debian|1|v4tcheck_fixture_debian:__libc_start_main uses blx"
"the code alone, built for ARMv5TE|--code-only v5te|1|!is built for"
"the code alone still finds Debian's helper|--code-only debian|1|v4tcheck_fixture_debian:__udivsi3 uses clz"
"the code alone passes ARMv4T code|--code-only linked|0|1 files, ARMv4T only"
)

. "$here/expect.sh"
for c in "${cases[@]}"; do
    IFS='|' read -r name which rc text <<<"$c"
    opt=()
    if [ "${which#--code-only }" != "$which" ]; then
        opt=(--code-only)
        which=${which#--code-only }
    fi
    out=$(bash "$here/v4tcheck.sh" "${opt[@]}" "$objdump" "$readelf" "${obj[$which]}" 2>&1)
    expect "$name" "$rc" $? "$text" "$out"
done
exit $failed
