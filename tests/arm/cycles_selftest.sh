#!/usr/bin/env bash
# The cycle model must charge what its rules say on loops of known timing
# (cycles_fixture.cpp): 4 cycles a turn of a taken loop, one cycle more for
# a word load's result used at once and two for a byte load's, one line fill
# for each line read the first time, at each memory setting; and it must
# refuse settings it cannot use.
#   cycles_selftest.sh COUNT_SH PLUGIN NM FIXTURE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count_sh=$1 plugin=$2 nm=$3 fixture=$4
. "$here/expect.sh"
fail() { echo "FAIL: $*"; failed=1; }

out=$(bash "$count_sh" "$plugin,mem=30/9:40/15" "$nm" "$fixture" 2>&1)
rc=$?
# field N (1: instructions, 2: D1 read misses, 6: cycles at 30 / 9, 9: at 40 / 15) of an interval
field() { awk -v k="$1" -v n="$2" '$1 == k { print $(n + 1) }' <<<"$out"; }
if [ $rc != 0 ] || [ -z "$(field lines 1)" ]; then
    fail "modelling the fixture: exit $rc, output:"; echo "$out"
else
    # name | interval pair | cycles a turn
    for c in "a taken loop|spin|4" "a word load used at once|loads|7" "a byte load used at once|bytes|8"; do
        IFS='|' read -r name key per <<<"$c"
        for n in 6 9; do
            d=$(($(field "${key}1000" $n) - $(field "${key}100" $n)))
            [ "$d" = $((900 * per)) ] && echo "ok: $name, $per cycles a turn (field $n)" ||
                fail "$name: 900 more turns cost $d cycles (field $n), want $((900 * per))"
        done
    done
    misses=$(field lines 2) imisses=$(field lines 4) castouts=$(field lines 5)
    # The interval's own few words (the array's address in a literal pool,
    # the stack of the calls) may be read for the first time as well, where
    # the runtime placed them on lines not read before.
    [ "$misses" -ge 2048 ] && [ "$misses" -le 2050 ] && echo "ok: 2048 lines read once are 2048 line fills" ||
        fail "2048 lines gave $misses read misses"
    # Each fill costs 10 cycles more at fill 40 than at 30, and each dirty
    # line it evicts 6 more on the bus (a drain of 15 and 7 words of 3
    # against 9 and 7 of 3), which the next fill waits for; only the first
    # fill may also wait on what the bus was doing before the interval.
    d=$(($(field lines 9) - $(field lines 6))) want=$((10 * (misses + imisses) + 6 * castouts))
    [ $((d - want)) -ge 0 ] && [ $((d - want)) -le 20 ] && echo "ok: a fill costs its setting's cycles" ||
        fail "fills at 40 cost $d cycles more than at 30, want about $want"
fi

# name | command | exit | text expected in the output
cases=(
"a drain longer than the fill|qemu-arm -plugin $plugin,begin=0x8000,end=0x9000,mem=30/40 $fixture|1|bad memory settings"
"a setting without a drain|qemu-arm -plugin $plugin,begin=0x8000,end=0x9000,mem=30 $fixture|1|bad memory settings"
"one marker address only|qemu-arm -plugin $plugin,begin=0x8000 $fixture|1|give two different marker addresses"
)
expect_cases "${cases[@]}"
exit $failed
