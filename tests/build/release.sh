#!/usr/bin/env bash
# scripts/release.sh before and while it builds, in a clone of the commit:
# bad arguments and a working tree with uncommitted changes are refused
# before anything is made; SIGTERM or SIGINT in the middle of the build ends
# it at once (143, 130) with the build's processes, no half-made release
# left and the output folder as it was. (The whole release and its check run
# in CI: scripts/release.sh --test.)
#   release.sh SOURCE_DIR
set -u
src=$1
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "SKIP: $src is not a git checkout"; exit 77; }
git clone -q "$src" "$tmp/clone" || fail "git clone failed"
# The clone builds the release from the ARMv4T runtime the source tree has,
# if any; the refusals and stops below come before it is needed.
rel=$tmp/clone/scripts/release.sh
mkdir "$tmp/dist"
echo "an earlier release" >"$tmp/dist/orvalis-0.9.0.sha256"

# ARGS | STATUS | MESSAGE
cases=(
    "--bogus|2|unknown argument --bogus"
    "--out|2|--out needs a directory"
    "--out ''|2|--out needs a directory"
)
for c in "${cases[@]}"; do
    IFS='|' read -r args want msg <<<"$c"
    rc=0
    eval "\"$rel\" $args" >"$tmp/out" 2>&1 || rc=$?
    [ $rc = "$want" ] || fail "release.sh $args: status $rc, not $want: $(cat "$tmp/out")"
    grep -qF -- "$msg" "$tmp/out" || fail "release.sh $args says: $(cat "$tmp/out")"
done
"$rel" --help | grep -q "orvalis-V-web.zip" || fail "release.sh --help does not list the artifacts"

echo "# an edit" >>"$tmp/clone/README.md"
rc=0
"$rel" --out "$tmp/new" >"$tmp/out" 2>&1 || rc=$?
[ $rc = 1 ] && grep -q "uncommitted changes" "$tmp/out" || fail "a dirty tree was not refused ($rc): $(cat "$tmp/out")"
[ ! -e "$tmp/clone/build-dist" ] && [ ! -e "$tmp/new" ] || fail "the refused run made build-dist/ or its output folder"
git -C "$tmp/clone" checkout -q README.md

# A stop in the middle of the desktop build. With job control the script
# runs in a process group of its own, so that the check below sees all it
# started, and hears SIGINT (a background job of a shell without it
# ignores SIGINT).
set -m
for sig in TERM INT; do
    "$rel" --out "$tmp/dist" >"$tmp/out" 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        [ -d "$tmp/clone/build-dist/src/build-release/CMakeFiles" ] && break
        kill -0 "$pid" 2>/dev/null || fail "release.sh ended before building: $(cat "$tmp/out")"
        sleep 0.1
    done
    sleep 2
    kill -"$sig" "$pid"
    rc=0
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "SIG$sig did not end release.sh within 10 s"
    wait "$pid" || rc=$?
    pgid=$pid
    pid=""
    want=$([ $sig = TERM ] && echo 143 || echo 130)
    [ $rc = "$want" ] || fail "SIG$sig ended release.sh with $rc, not $want: $(tail -n 5 "$tmp/out")"
    sleep 0.5
    left=$(pgrep -f "$tmp/clone/build-dist" | tr '\n' ' ')
    [ -z "$left" ] || fail "processes of the build outlived release.sh after SIG$sig: $(ps -o pid,args -p ${left// /,})"
    [ -z "$(pgrep -g "$pgid")" ] || fail "release.sh's process group outlived it after SIG$sig"
    stray=$(ls -d "$tmp"/clone/build-dist/stage.* 2>/dev/null)
    [ -z "$stray" ] || fail "SIG$sig left the half-made release $stray"
    [ "$(ls "$tmp/dist")" = "orvalis-0.9.0.sha256" ] || fail "SIG$sig changed the output folder: $(ls "$tmp/dist")"
done
echo "release.sh: arguments and a dirty tree refused; SIGTERM and SIGINT mid-build end it cleanly"
