# Helpers for the end-to-end scripts: a private X server and the show in it.
# Usage: . lib.bash BUILD_DIR; needs Xvfb, xdotool and ImageMagick.
BUILD=$1
BIN=$BUILD/bin/orvalis
TITLE="GP32 stuff by Quorlane & Vrel"
tmp=$(mktemp -d)
xvfb_pid=""
show_pid=""
# stop PID: asks it to end, and forces it after five seconds; waits until
# it has gone, so that the next script meets no server still shutting down.
stop() {
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
cleanup() {
    [ -n "$show_pid" ] && stop "$show_pid"
    [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$tmp/out" ] && sed 's/^/  show: /' "$tmp/out"; exit 1; }

start_xvfb() {
    # Xvfb picks a free display itself and writes its number to the file,
    # so parallel runs never race for one. Without -noreset it resets
    # whenever its last client leaves, and a connection made during that
    # reset is refused: SDL opens the display, closes it and opens it again
    # at once, so a show started with no other client connected failed
    # about one start in six.
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$tmp/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    local n=""
    for _ in $(seq 100); do
        n=$(head -n 1 "$tmp/display" 2>/dev/null)
        [ -n "$n" ] && break
        sleep 0.1
    done
    [ -n "$n" ] || fail "Xvfb did not start"
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    fail "Xvfb on $DISPLAY does not answer"
}

# start_show [VAR=value...]: starts the show and waits for its window.
start_show() {
    env "$@" "$BIN" >"$tmp/out" 2>&1 &
    show_pid=$!
    wait_window
}

# start_show_closed FD: starts the show with standard descriptor FD closed,
# as a launcher may, and waits for its window.
start_show_closed() {
    case $1 in
    0) "$BIN" <&- >"$tmp/out" 2>&1 & ;;
    1) "$BIN" >&- 2>"$tmp/out" & ;;
    2) "$BIN" 2>&- >"$tmp/out" & ;;
    esac
    show_pid=$!
    wait_window
}

wait_window() {
    wid=$(timeout 20 xdotool search --sync --name "^$TITLE\$" | head -n 1)
    [ -n "$wid" ] || fail "no window appeared"
}

# wait_exit SECONDS: waits for the show to end and sets rc to its status.
wait_exit() {
    local i
    for i in $(seq $(($1 * 10))); do
        kill -0 "$show_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$show_pid" 2>/dev/null; then fail "the show did not end"; fi
    wait "$show_pid"; rc=$?
    show_pid=""
}

# shot FILE: screenshot of the show's window.
shot() { import -window "$wid" "$1" || fail "screenshot failed"; }

# area_max FILE GEOMETRY: the brightest grey inside the area (0..1).
area_max() { convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:maxima]' info:; }

press() { xdotool windowfocus "$wid" 2>/dev/null; xdotool key --clearmodifiers "$1"; }
