#!/usr/bin/env bash
# Builds every release artifact of the project's version (CMakeLists.txt's
# project(VERSION)) from the committed tree into dist/. See usage below.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: scripts/release.sh [--test] [--out DIR]
       scripts/release.sh --help | --version

Builds the release of the committed tree (HEAD, exported afresh into
build-dist/src: no build tree and no edit of the working tree goes in) and
writes into DIR (default: dist/ of the source tree), for version V:
  orvalis-V-linux-x86_64.tar.gz  the show for x86-64 Linux with its manual page,
                                 modrender, orvalis-capture, orvalis-video, the
                                 song and the documents; needs glibc 2.36+ and
                                 SDL 1.2 only
  orvalis-V-device.tar.gz        the handheld's package (scripts/device.sh)
  orvalis-V-web.zip              the page's three files and a note on hosting
  orvalis-V.mp4                  the whole show, 960x720 H.264 and AAC
  orvalis-V.sha256               their SHA-256 sums (sha256sum -c checks them)

  --test   then check the release (tests/release/check.sh): the sums, what
           each archive holds, and the desktop tarball run headless in a clean
           Debian root with only SDL 1.2's runtime (made once by debootstrap,
           as root), its sound equal to modrender's

A working tree with uncommitted changes to tracked files is refused. The
ARMv4T runtime of build-arm/v4t is reused while current (scripts/v4t_runtime.sh
builds it otherwise). Installs what it needs as root, like test.sh. Takes
about 5 minutes on a 2-core machine (the first --test 4 more for the root).
The files reach DIR only when all are built: the sums last. On an error, or
Ctrl-C or kill, DIR is left as it was and the steps still running stop.
Exit status: 0 done, 1 failure, 2 bad arguments.
EOF
}

die() { echo "release.sh: $1" >&2; exit "${2:-1}"; }

version=$(sed -n 's/^project(orvalis VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
[ -n "$version" ] || die "no project(orvalis VERSION ...) in CMakeLists.txt"
test=0 out=""
while [ $# -gt 0 ]; do
    case $1 in
        -h | --help) usage; exit 0 ;;
        -V | --version)
            echo "release.sh $version"
            exit 0
            ;;
        --test) test=1 ;;
        --out)
            [ $# -ge 2 ] && [ -n "$2" ] || die "--out needs a directory" 2
            # Named from where the script was started.
            out=$(realpath -m -- "$2")
            shift
            ;;
        *) die "unknown argument $1 (see --help)" 2 ;;
    esac
    shift
done

cd "$(dirname "$0")/.."
top=$PWD
out=${out:-$top/dist}
. scripts/common.sh

# Every way out stops the step still running (with all it started) and
# removes the half-made release.
child="" stage=""
cleanup() {
    if [ -n "$child" ]; then
        kill -TERM -- "-$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    [ -z "$stage" ] || rm -rf "$stage"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# Each step in a process group of its own, waited for in the background: a
# signal then reaches this script at once (bash runs a trap only between
# commands), and cleanup stops the whole group.
step() {
    setsid "$@" &
    child=$!
    local rc=0
    wait "$child" || rc=$?
    child=""
    return $rc
}

command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1 ||
    die "not a git checkout: a release is built from a commit"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    die "the working tree has uncommitted changes; commit or stash them first"
commit=$(git rev-parse --short HEAD)
# Archives carry the commit's time, so the same commit packs the same bytes.
when=$(git log -1 --format=%ct HEAD)
# device.sh and video.sh install what they need themselves.
tools=(zip)
[ $test = 0 ] || tools+=(unzip debootstrap)  # the check's
install_missing "${tools[@]}"

work=$top/build-dist
src=$work/src
rm -rf "$src"
mkdir -p "$src"
git archive HEAD | tar -x -C "$src"
if [ -f build-arm/v4t/stamp ]; then
    mkdir -p "$src/build-arm"
    cp -a build-arm/v4t "$src/build-arm/"
fi
stage=$(mktemp -d "$work/stage.XXXXXX")
echo "release.sh: orvalis $version from commit $commit, built in $src"

cd "$src"
desktop=orvalis-$version-linux-x86_64
step bash -c '. scripts/common.sh && build_tree release build-release'
step cmake --install build-release --prefix "$stage/$desktop" --strip >/dev/null
sed "s/@VERSION@/$version/" scripts/release/README-linux.txt >"$stage/$desktop/README.txt"
step scripts/device.sh build-release
step scripts/web.sh build-release
web=orvalis-$version-web
mkdir "$stage/$web"
cp build-web/site/index.html build-web/site/orvalis.js build-web/site/orvalis.wasm "$stage/$web/"
sed "s/@VERSION@/$version/" scripts/release/HOSTING.txt >"$stage/$web/HOSTING.txt"
step env ORVALIS_CAPTURE="$src/build-release/bin/orvalis-capture" scripts/video.sh "$stage/orvalis-$version.mp4"

cd "$stage"
find "$desktop" "$web" -exec touch -h -d "@$when" {} +
chmod -R u=rwX,go=rX "$desktop" "$web"
tar --sort=name --owner=0 --group=0 --numeric-owner -cf - "$desktop" | gzip -9n >"$desktop.tar.gz"
cp "$src/build-device/orvalis-device.tar.gz" "orvalis-$version-device.tar.gz"
zip -X -q -9 "$web.zip" "$web" "$web/index.html" "$web/orvalis.js" "$web/orvalis.wasm" "$web/HOSTING.txt"
artifacts=("$desktop.tar.gz" "orvalis-$version-device.tar.gz" "$web.zip" "orvalis-$version.mp4")
sha256sum "${artifacts[@]}" >"orvalis-$version.sha256"

# Into place: the old sums go first and the new ones come last, so a
# release that stops half-way has no sums that vouch for it.
mkdir -p "$out"
rm -f "$out/orvalis-$version.sha256"
for f in "${artifacts[@]}" "orvalis-$version.sha256"; do
    mv -f "$f" "$out/$f"
done
cd "$top"
echo "release.sh: orvalis $version in $out:"
(cd "$out" && ls -l "${artifacts[@]}" "orvalis-$version.sha256" | awk '{ printf "  %-36s %11d bytes\n", $9, $5 }')

if [ $test = 1 ]; then
    step bash tests/release/check.sh "$out" "$version" "$work/root"
fi
