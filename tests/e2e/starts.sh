#!/usr/bin/env bash
# Starting the show as launchers do: with standard input, output or error
# closed it still comes up and Escape ends it with status 0.
set -u
. "$(dirname "$0")/lib.bash" "$1"
start_xvfb

for fd in 0 1 2; do
    start_show_closed $fd
    sleep 1
    press Escape
    wait_exit 10
    [ $rc -eq 0 ] || fail "with descriptor $fd closed, Escape ended the show with status $rc"
done
echo "starts e2e: ok"
