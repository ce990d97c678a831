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

# Runs each case "NAME|COMMAND|WANT_EXIT|TEXT" (the command split at spaces)
# through expect. A refusal by qemu itself exits with 1 or more, so a
# wanted 1 takes any exit above it too.
expect_cases() {
    local c name cmd want text got o
    for c in "$@"; do
        IFS='|' read -r name cmd want text <<<"$c"
        got=0
        o=$($cmd 2>&1) || got=$?
        [ "$want" = 1 ] && [ "$got" -gt 1 ] && got=1
        expect "$name" "$want" "$got" "$text" "$o"
    done
}
