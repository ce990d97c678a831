#!/usr/bin/env bash
# The instruction counter must count exactly what runs between the marks,
# nothing outside them, and refuse what it cannot name.
#   icount_selftest.sh COUNT_SH PLUGIN NM FIXTURE UNMARKED_PROGRAM
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count_sh=$1 plugin=$2 nm=$3 fixture=$4 unmarked=$5
. "$here/expect.sh"
fail() { echo "FAIL: $*"; failed=1; }

out=$(bash "$count_sh" "$plugin" "$nm" "$fixture" 2>&1)
rc=$?
value() { awk -v k="$1" '{ v = $NF; $NF = ""; sub(/ $/, "") } $0 == k { print v }' <<<"$out"; }
empty=$(value empty) s100=$(value "spin 100") s1000=$(value "spin 1000") total=$(value total)
if [ $rc != 0 ] || [ -z "$empty" ] || [ -z "$s100" ] || [ -z "$s1000" ] || [ -z "$total" ]; then
    fail "counting the fixture: exit $rc, output:"; echo "$out"
else
    # Only the call of the end marker lies in an empty interval.
    [ "$empty" = 1 ] && echo "ok: empty interval counts the end marker's call only" ||
        fail "empty interval counts $empty, want 1"
    # 900 more turns of a 2-instruction loop; the 5000 turns between the
    # intervals are not in either.
    [ $((s1000 - s100)) = 1800 ] && echo "ok: 900 more loop turns count 1800" ||
        fail "spin 1000 - spin 100 = $((s1000 - s100)), want 1800"
    [ $((s100 - empty)) -ge 200 ] && [ $((s100 - empty)) -le 210 ] && echo "ok: 100 turns count 200 and the call" ||
        fail "spin 100 counts $s100"
    [ "$total" -gt $((empty + s100 + s1000 + 10000)) ] && echo "ok: the total holds the uncounted turns" ||
        fail "total $total"
    grep -qx done <<<"$out" && echo "ok: other output passes through" || fail "lost the program's own line"
fi

# name | command | exit | text expected in the output
cases=(
"a label without an interval|bash $count_sh $plugin $nm $fixture extra|1|interval unmarked was not counted"
"a program without marks|bash $count_sh $plugin $nm $unmarked|2|has no count_begin and count_end functions"
"one marker address only|qemu-arm -plugin $plugin,begin=0x8000 $fixture|1|give two different marker addresses"
"an address that is no number|qemu-arm -plugin $plugin,begin=0x80zz,end=0x9000 $fixture|1|bad address in begin=0x80zz"
)
expect_cases "${cases[@]}"
exit $failed
