#!/usr/bin/env bash
# Starting the show as launchers do: with standard input, output or error
# closed it still comes up and Escape ends it with status 0; and started
# again and again, it reaches the display every time.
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
# Twenty starts in a row under one X server, each made as soon as the
# previous run has gone: every one reaches the display. The output is
# watched instead of the server, so that no other client is connected while
# SDL opens the display.
for i in $(seq 20); do
    "$BIN" >"$tmp/out" 2>&1 &
    show_pid=$!
    for _ in $(seq 600); do
        grep -q "Initializing music" "$tmp/out" && break
        kill -0 "$show_pid" 2>/dev/null || fail "start $i of 20 did not reach the display"
        sleep 0.1
    done
    wait_window
    press Escape
    wait_exit 10
    [ $rc -eq 0 ] || fail "start $i of 20: Escape ended the show with status $rc"
done
echo "starts e2e: ok"
