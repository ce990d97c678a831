#!/usr/bin/env bash
# Builds the show for web browsers with Debian's emscripten: build-web/site
# then holds the three files to host (index.html, orvalis.js, orvalis.wasm).
#   scripts/web.sh [--serve] [--test] [HOST_BUILD]
#   --serve   serve build-web/site on 127.0.0.1 and print the address
#             (port ORVALIS_WEB_PORT, default 8017; Ctrl-C stops it); what
#             changed is built first, a current build is served at once
#   --test    run the browser build's checks: its programs under node
#             against the host build's, and the page in headless Chromium
# The media generators only run on the host, so a host build gives the media
# (HOST_BUILD, default build/; made here when there is none).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

serve=0 test=0 host=build
for arg in "$@"; do
    case $arg in
        --serve) serve=1 ;;
        --test) test=1 ;;
        -*) echo "web.sh: unknown option $arg (use --serve, --test)" >&2; exit 2 ;;
        *) host=$arg ;;
    esac
done

install_missing emscripten chromium
# emcc runs its JavaScript tools with node; a node that is not Debian's own
# finds Debian's packaged modules only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ ! -f "$host/CMakeCache.txt" ]; then
    cmake --preset plain -B "$host" >/dev/null
fi
host=$(realpath "$host")
host_targets=(orvalis_media)
[ $test = 1 ] && host_targets+=(modrender orvalis-capture)
cmake --build "$host" --target "${host_targets[@]}"

# Configuring the browser build costs emcc's start-up many times over, so a
# tree already configured for this host build is only built: its build files
# re-run CMake themselves when a CMakeLists.txt, a toolchain file or a
# globbed directory changed. A changed preset is configured again.
cache=build-web/CMakeCache.txt
cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
if [ ! -f build-web/build.ninja ] || [ ! -f "$cache" ] || [ CMakePresets.json -nt "$cache" ] ||
    [ "$(cached ORVALIS_ASSET_DIR)" != "$host/assets/media" ] || [ "$(cached ORVALIS_HOST_BUILD)" != "$host" ]; then
    echo "web.sh: configuring build-web"
    cmake --preset web -DORVALIS_ASSET_DIR="$host/assets/media" -DORVALIS_HOST_BUILD="$host" >/dev/null
fi
# The page, and the two programs its checks compare with the host build's.
web_targets=(orvalis_site)
[ $test = 1 ] && web_targets+=(modrender orvalis-capture)
cmake --build build-web --target "${web_targets[@]}"
echo "web.sh: the page is in build-web/site"

if [ $test = 1 ]; then
    (cd build-web && ctest --output-on-failure ${ORVALIS_WEB_CTEST_ARGS:-})
fi

if [ $serve = 1 ]; then
    port=${ORVALIS_WEB_PORT:-8017}
    echo "web.sh: serving the show at http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec python3 -c '
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile .wasm while it downloads only when it says what it is.
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])),
    functools.partial(Handler, directory=sys.argv[2]))
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
' "$port" build-web/site
fi
