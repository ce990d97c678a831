# Shared by run.sh and test.sh: install what is missing, configure, build.

ORVALIS_PACKAGES="cmake ninja-build g++ pkg-config libsdl1.2-dev libfreetype-dev fonts-dejavu-core
libpng-dev libgtest-dev libbenchmark-dev libxmp-dev libopenmpt-dev xvfb xdotool x11-utils imagemagick"

install_missing() {
    local installed missing=""
    # One query for all: each call of dpkg-query takes about 0.1 s.
    installed=" $(dpkg-query -W -f='${Status} ${Package}\n' $ORVALIS_PACKAGES "$@" 2>/dev/null |
        sed -n 's/^install ok installed //p' | tr '\n' ' ') " || true
    for p in $ORVALIS_PACKAGES "$@"; do
        [[ $installed == *" $p "* ]] || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "Missing Debian packages:$missing (run as root to install them)" >&2
        return 1
    fi
    echo "Installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}

# build_tree PRESET DIR [cmake options...]: DIR configured through the
# preset of CMakePresets.json (the options add to it or override it), then
# built.
build_tree() {
    local preset=$1 dir=$2
    shift 2
    cmake --preset "$preset" -B "$dir" "$@" >/dev/null
    cmake --build "$dir"
}

# armel_unpack DIR PACKAGE... : Debian's armel packages (names as apt takes
# them, PACKAGE:armel) downloaded into DIR/debs and unpacked into DIR, not
# installed: their versions need not match the host's, which multi-arch
# installation would demand.
armel_unpack() {
    local dir=$1
    shift
    if ! dpkg --print-foreign-architectures | grep -qx armel; then
        [ "$(id -u)" = 0 ] || { echo "armel packages needed: $* (run as root once)" >&2; return 1; }
        dpkg --add-architecture armel
        apt-get update -qq
    fi
    mkdir -p "$dir/debs"
    # The first try is quiet: apt notes that root downloads unsandboxed.
    if ! (cd "$dir/debs" && apt-get download -q "$@" >/dev/null 2>&1); then
        apt-get update -qq
        (cd "$dir/debs" && apt-get download -q "$@" >/dev/null)
    fi
    for d in "$dir"/debs/*.deb; do dpkg-deb -x "$d" "$dir"; done
}
