# Sourced by the ARM checks' own tests: the verdict on one case.
#   expect NAME WANT_EXIT GOT_EXIT TEXT OUTPUT
# TEXT must be in OUTPUT, or after a leading "!" must not be. A failure is
# printed with the output and leaves failed=1.
failed=0
expect() {
    local name=$1 want=$2 got=$3 text=$4 out=$5 ok
    if [ "${text#!}" != "$text" ]; then
        grep -qF -- "${text#!}" <<<"$out" && ok=0 || ok=1
    else
        grep -qF -- "$text" <<<"$out" && ok=1 || ok=0
    fi
    if [ "$got" != "$want" ] || [ $ok = 0 ]; then
        echo "FAIL: $name: exit $got (want $want), want \"$text\" in:"
        echo "$out"
        failed=1
    else
        echo "ok: $name"
    fi
}
