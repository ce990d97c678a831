#!/usr/bin/env bash
# Proves that objects, and programs as linked (their runtime included), hold
# only instructions an ARMv4T core (ARM920T) can run. The cross compiler's
# default is ARMv5TE, Debian's armel libraries are built for it, and the
# assembler takes later instructions inside an ".arch" directive, so the
# disassembly is what shows it: every ARM-mode instruction must be one of
# ARMv4T's, and every file must be marked as built for ARMv4T (a linked
# program carries the latest architecture of its parts).
#
#   v4tcheck.sh [--code-only] OBJDUMP READELF OBJECT_ARCHIVE_OR_PROGRAM...
#
# --code-only leaves out the mark, for a program linked against a device's
# own C library: its start files carry the mark of the distribution's
# default (ARMv5TE) while their code, scanned with the rest, is ARMv4T's.
# An argument @LIST stands for the files named in LIST, one a line.
#
# The check keeps a list of what ARMv4T has rather than of what it lacks, so
# every later form (blx, clz, ldrd, strd, pld, smul*, smla*, qadd*, rev,
# uxtb, ldrex, movw, udiv, ...) fails it, named with the function holding it,
# and so does any encoding objdump marks <UNPREDICTABLE>.
set -euo pipefail
mark=1
if [ "${1:-}" = --code-only ]; then
    mark=0
    shift
fi
if [ $# -lt 3 ]; then
    echo "usage: $0 [--code-only] OBJDUMP READELF OBJECT_OR_ARCHIVE..." >&2
    exit 2
fi
objdump=$1 readelf=$2
shift 2
files=()
for a in "$@"; do
    if [ "${a#@}" != "$a" ]; then
        [ -r "${a#@}" ] || { echo "v4tcheck: cannot read the list ${a#@}" >&2; exit 2; }
        while IFS= read -r f; do [ -n "$f" ] && files+=("$f"); done <"${a#@}"
    else
        files+=("$a")
    fi
done
[ ${#files[@]} -gt 0 ] || { echo "v4tcheck: no files to check" >&2; exit 2; }
set -- "${files[@]}"
for f in "$@"; do
    [ -r "$f" ] || { echo "v4tcheck: cannot read $f" >&2; exit 2; }
done

status=0
# The build attribute says what the compiler was asked for.
[ $mark = 0 ] || "$readelf" -A "$@" 2>&1 | awk -v first="$1" '
BEGIN { file = first }
/^File: / { file = substr($0, 7); next }
/Tag_CPU_arch:/ {
    arch = $2
    if (arch != "v4T" && arch != "v4") { print "v4tcheck: " file " is built for " arch ", not ARMv4T"; bad = 1 }
}
END { exit bad }' || status=1

"$objdump" -dC "$@" | awk '
BEGIN {
    cond = "(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?"
    # Data processing, shifts (as UAL writes a mov with a shift), multiplies.
    alu = "^(and|eor|sub|rsb|add|adc|sbc|rsc|tst|teq|cmp|cmn|orr|mov|bic|mvn|lsl|lsr|asr|ror|rrx|mul|mla|umull|umlal|smull|smlal)s?" cond "s?$"
    mem = "^(ldr|str)" cond "(b|h|sb|sh|t|bt)?" cond "$"
    multi = "^(ldm|stm)" cond "(ia|ib|da|db|fd|fa|ed|ea)?" cond "$"
    other = "^(b|bl|bx|push|pop|swp|swpb|mrs|msr|svc|swi|cdp|ldc|ldcl|stc|stcl|mcr|mrc)" cond "$"
}
/^[^ \t].*:[ \t]+file format/ { obj = $1; sub(/:$/, "", obj); sub(/.*\//, "", obj); fn = ""; next }
/^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn); next }
/^[ \t]+[0-9a-f]+:\t/ {
    n = split($0, f, "\t")
    if (n < 3) next
    enc = f[2]; sub(/ +$/, "", enc)
    op = f[3]; sub(/[ \t].*/, "", op)
    if (op ~ /^\.(word|short|byte)$/) next   # literal pools
    # ARMv4T has no hint space: its nop is mov r0, r0, the later one is not.
    if (op == "nop" && enc == "e1a00000") next
    # A trap the compiler plants (udf) lies where every ARM is undefined.
    if (op == "udf" && substr(enc, 1, 3) == "e7f" && substr(enc, 7, 1) == "f") next
    # Thumb code shows 16-bit halves; it means a missing -marm.
    if (length(enc) != 8 || enc ~ / /) { v4t = 0; op = "Thumb code" }
    else v4t = (op ~ alu || op ~ mem || op ~ multi || op ~ other)
    # An encoding whose effect the architecture leaves open (a load that
    # writes back into its own base, say) runs differently from core to core.
    if ($0 ~ /<UNPREDICTABLE>/) { v4t = 0; op = op "<UNPREDICTABLE>" }
    if (!v4t) {
        key = obj ":" fn
        if (!((key, op) in seen)) {
            seen[key, op] = 1
            if (!(key in found)) order[++nfound] = key
            found[key] = found[key] (found[key] == "" ? "" : " ") op
        }
    }
}
END {
    for (i = 1; i <= nfound; i++) print "v4tcheck: " order[i] " uses " found[order[i]] ", not ARMv4T ARM code"
    if (nfound) exit 1
}' || status=1

if [ $status = 0 ]; then
    echo "v4tcheck: $# files, ARMv4T only"
fi
exit $status
