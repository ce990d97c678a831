#!/usr/bin/env bash
# Proves that the per-pixel and per-sample code of the ARM build does no
# floating point. The target has no FPU: every float or double operation of a
# soft-float build is a call into libgcc (__aeabi_fmul, __aeabi_d2iz, ...) or
# into the maths library (sin, floor, ...), so the calls in the disassembly
# show exactly where floating point is done.
#
#   fpcheck.sh OBJDUMP READELF LIST OBJECT_OR_ARCHIVE...
#
# LIST holds one entry a line ('#' starts a comment):
#   float NAME   may use floating point: runs per frame, per table entry or
#                per period change
#   check NAME   per-pixel or per-sample: must exist as a function of its own
#                and neither use floating point nor call, directly or through
#                other functions of the objects, a 'float' function
# NAME is a function name without its parameters (lambdas and clones count
# as their enclosing function), a shell pattern (* and ?), or one of those
# after "member.o:" to name the functions of one object only.
# Any other function that uses floating point fails the check too, so new
# floating-point code has to be placed on the list deliberately. The objects
# must also carry no VFP instruction and no VFP build attribute.
set -euo pipefail
if [ $# -lt 4 ]; then
    echo "usage: $0 OBJDUMP READELF LIST OBJECT_OR_ARCHIVE..." >&2
    exit 2
fi
objdump=$1 readelf=$2 list=$3
shift 3
for f in "$list" "$@"; do
    [ -r "$f" ] || { echo "fpcheck: cannot read $f" >&2; exit 2; }
done

status=0
# The hard-float build attributes would show that VFP code was asked for.
if "$readelf" -A "$@" | grep -E 'Tag_(FP_arch|ABI_VFP_args|Advanced_SIMD_arch)' >&2; then
    echo "fpcheck: objects built for a floating-point unit (need -mfloat-abi=soft)" >&2
    status=1
fi

"$objdump" -drC --no-show-raw-insn "$@" | awk -v listfile="$list" '
# Name of a function without return type, parameters and clone suffix:
# everything up to the first "(" outside template brackets, after the last
# space outside them.
function key(s,    i, c, depth, out) {
    gsub(/\(anonymous namespace\)::/, "", s)
    depth = 0; out = ""
    for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == "<") depth++
        else if (c == ">") depth--
        else if (depth == 0 && c == "(") break
        else if (depth == 0 && c == " ") { out = ""; continue }
        out = out c
    }
    return out
}
function glob2re(g,    i, c, re) {
    re = "^"
    for (i = 1; i <= length(g); i++) {
        c = substr(g, i, 1)
        if (c == "*") re = re ".*"
        else if (c == "?") re = re "."
        else if (index("\\^$.[]|()+{}", c)) re = re "\\" c
        else re = re c
    }
    return re "$"
}
function matches(p, obj, fn,    at) {
    if (p ~ /^[A-Za-z0-9_.+-]+\.o:/) {
        at = index(p, ".o:")
        return obj == substr(p, 1, at + 1) && fn ~ glob2re(substr(p, at + 3))
    }
    return fn ~ glob2re(p)
}
function floaty(sym) {
    return sym ~ /^__aeabi_(f|d|cf|cd|u?i2[fd]|u?l2[fd])/ ||
           sym ~ /^__[a-z]*(sf|df)[0-9a-z]*$/ ||
           sym ~ /^(sin|cos|tan|sincos|asin|acos|atan|atan2|sinh|cosh|tanh|sqrt|cbrt|hypot|pow|exp|exp2|expm1|log|log2|log10|log1p|floor|ceil|trunc|round|lround|llround|rint|lrint|llrint|nearbyint|fmod|remainder|modf|frexp|ldexp|fabs|fmin|fmax|fma)[fl]?$/
}
function note_call(target) {
    # Calls into the middle of a function are branches inside one.
    if (target ~ /\+0x[0-9a-f]+$/) return
    ncall++; call_from[ncall] = cur; call_to[ncall] = key(target)
}
/^[^ \t].*:[ \t]+file format/ { obj = $1; sub(/:$/, "", obj); sub(/.*\//, "", obj); cur = ""; next }
/^[0-9a-f]+ <.*>:$/ {
    name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name)
    cur = obj SUBSEP key(name)
    if (!(cur in defined)) { defined[cur] = 1; nfn++; fn_obj[nfn] = obj; fn_key[nfn] = key(name) }
    pending = ""
    next
}
cur == "" { next }
# Relocation lines name the real target of the branch before them.
/^[ \t]+[0-9a-f]+: R_ARM_/ {
    sym = $0; sub(/^[ \t]+[0-9a-f]+: R_ARM_[A-Z0-9_]+[ \t]+/, "", sym); sub(/[+-]0x[0-9a-f]+$/, "", sym)
    if (floaty(sym)) { if (!((cur, sym) in fpsym)) { fpsym[cur, sym] = 1; fp[cur] = fp[cur] (fp[cur] == "" ? "" : " ") sym } }
    else if (pending != "" && $2 ~ /^R_ARM_(CALL|JUMP24|PC24|PLT32)$/) note_call(sym)
    pending = ""
    next
}
/^[ \t]+[0-9a-f]+:\t/ {
    if (pending != "") note_call(pending)
    pending = ""
    split($0, f, "\t"); op = f[2]; sub(/[ \t].*/, "", op)
    if (op ~ /^v[a-z]/ && !((cur, op) in vfpop)) { vfpop[cur, op] = 1; vfp[cur] = vfp[cur] (vfp[cur] == "" ? "" : " ") op }
    if (op ~ /^b(l|lx)?(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?$/ && match($0, /<.*>$/))
        pending = substr($0, RSTART + 1, RLENGTH - 2)
    next
}
END {
    if (pending != "") note_call(pending)
    for (c = 1; c <= ncall; c++) {
        split(call_from[c], a, SUBSEP)
        callee = a[1] SUBSEP call_to[c]
        if (!(callee in defined)) {
            # A call across objects: take every definition of that name.
            for (i = 1; i <= nfn; i++) if (fn_key[i] == call_to[c]) edges[call_from[c]] = edges[call_from[c]] "\n" fn_obj[i] SUBSEP fn_key[i]
        } else edges[call_from[c]] = edges[call_from[c]] "\n" callee
    }
    while ((getline line < listfile) > 0) {
        sub(/#.*/, "", line)
        if (split(line, w, " ") == 0) continue
        if (w[1] != "float" && w[1] != "check" || w[3] != "") { print "fpcheck: bad list line: " line; bad = 1; continue }
        nent++; kind[nent] = w[1]; pat[nent] = w[2]
    }
    for (e = 1; e <= nent; e++) {
        hit = 0
        for (i = 1; i <= nfn; i++) {
            if (!matches(pat[e], fn_obj[i], fn_key[i])) continue
            hit = 1; id = fn_obj[i] SUBSEP fn_key[i]
            if (kind[e] == "float") exempt[id] = 1; else checked[id] = 1
        }
        if (!hit) { print "fpcheck: no function matches \"" kind[e] " " pat[e] "\" (renamed, or inlined into its caller?)"; bad = 1 }
    }
    for (i = 1; i <= nfn; i++) {
        id = fn_obj[i] SUBSEP fn_key[i]; shown = fn_obj[i] ":" fn_key[i]
        if (id in vfp) { print "fpcheck: " shown " uses VFP instructions: " vfp[id]; bad = 1 }
        if ((id in checked) && (id in exempt)) { print "fpcheck: " shown " is listed both as check and as float"; bad = 1; continue }
        if (id in checked) {
            # Everything it reaches through direct calls must be integer too.
            delete seen; stack[1] = id; depth = 1; seen[id] = 1
            while (depth > 0) {
                at = stack[depth--]
                split(at, a, SUBSEP); where = a[1] ":" a[2]
                if ((at in exempt) && at != id) {
                    print "fpcheck: per-pixel/per-sample " shown " calls " where ", which may use floating point"
                    bad = 1; continue
                }
                if (at in fp) {
                    print "fpcheck: per-pixel/per-sample " shown (at == id ? "" : " (through " where ")") " uses floating point: " fp[at]
                    bad = 1
                }
                n = split(edges[at], next_fn, "\n")
                for (k = 2; k <= n; k++) if (!(next_fn[k] in seen)) { seen[next_fn[k]] = 1; stack[++depth] = next_fn[k] }
            }
        } else if (!(id in exempt) && (id in fp)) {
            print "fpcheck: " shown " uses floating point (" fp[id] ") but is not listed; list it as \"float\" only if it runs per frame, per table entry or per period change"
            bad = 1
        }
    }
    nc = 0; ne = 0
    for (id in checked) nc++
    for (id in exempt) ne++
    if (!bad) printf "fpcheck: %d functions, %d per-pixel/per-sample checked, %d allowed floating point\n", nfn, nc, ne
    exit bad
}' || status=1
exit $status
