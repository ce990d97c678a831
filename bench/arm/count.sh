#!/usr/bin/env bash
# Runs a static ARM program under qemu-arm, on an ARMv4T core model
# (ti925t), with a counting plugin, the instruction counter
# (bench/arm/icount.c) or the cycle model (bench/arm/cycles.c), and names
# its counts: the program marks intervals
# with count_begin()/count_end_as(LABEL) (bench/arm/count.h).
#   count.sh PLUGIN[,OPTION=VALUE...] NM PROGRAM [ARGS...]
# Prints the program's standard output with each "interval LABEL" line
# replaced by "LABEL COUNT..." (one count from icount, several from cycles),
# then "total COUNT..." (the whole run). Exits with the program's status, or
# 1 when the intervals and their labels disagree.
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage: $0 PLUGIN NM PROGRAM [ARGS...]" >&2
    exit 2
fi
plugin=${1%%,*} options=${1#"$plugin"} nm=$2 prog=$3
shift 3
[ -r "$plugin" ] || { echo "count.sh: no plugin $plugin" >&2; exit 2; }
[ -x "$prog" ] || { echo "count.sh: no program $prog" >&2; exit 2; }
addr() { "$nm" "$prog" | awk -v s="$1" '$3 == s && $2 ~ /^[Tt]$/ { print "0x" $1 }'; }
begin=$(addr count_begin) end=$(addr count_end)
if [ -z "$begin" ] || [ -z "$end" ]; then
    echo "count.sh: $prog has no count_begin and count_end functions" >&2
    exit 2
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rc=0
qemu-arm -cpu ti925t -d plugin -D "$tmp/counts" -plugin "$plugin,begin=$begin,end=$end$options" "$prog" "$@" >"$tmp/out" || rc=$?
awk -v counts="$tmp/counts" -v prog="$prog" '
BEGIN {
    while ((getline line < counts) > 0) {
        split(line, w, " ")
        if (w[1] != "icount:") continue
        if (w[2] == "total") { total = w[3]; for (i = 4; i <= length(w); i++) total = total " " w[i] }
        else { v = w[3]; for (i = 4; i <= length(w); i++) v = v " " w[i]; count[++n] = v }
    }
}
$1 == "interval" {
    if (++k > n) { print "count.sh: " prog ": interval " $2 " was not counted" > "/dev/stderr"; bad = 1; exit }
    $1 = ""; sub(/^ /, "")
    print $0, count[k]
    next
}
{ print }
END {
    if (!bad && k != n) { print "count.sh: " prog ": " n " intervals counted, " k " named" > "/dev/stderr"; bad = 1 }
    if (!bad) print "total", total
    exit bad
}' "$tmp/out" || exit 1
exit $rc
