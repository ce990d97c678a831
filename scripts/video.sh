#!/usr/bin/env bash
# A video of the show, rendered offline by orvalis-capture and encoded by
# ffmpeg. See usage below.
set -euo pipefail

usage() {
    # Installed as orvalis-video, it works with the capture tool beside it.
    local name=scripts/video.sh capture=build/bin/orvalis-capture
    local needs="Installs ffmpeg when it is missing (as root, like run.sh) and builds the capture
tool in build/."
    if [ "$(basename "$0")" = orvalis-video ]; then
        name=orvalis-video capture="orvalis-capture, installed beside it" needs="Needs ffmpeg."
    fi
    cat <<EOF
usage: $name OUT.mp4|OUT.webm|OUT.mkv [--scale N] [--from POS] [--to POS]
       $name --help | --version

Renders the show offline ($capture, the same frames and sound
as a live run on an ideal clock) and encodes it:
  OUT.mp4   H.264 (yuv420p, +faststart) and AAC
  OUT.webm  VP9 and Opus
  OUT.mkv   lossless: FFV1 (grey) and FLAC, for archiving or editing

  --scale N   each pixel of the 320x240 screen becomes an N x N block
              (nearest neighbour, N = 1..6, default 3: 960x720)
  --from POS  first music position (order x 100 + row) in the video
  --to POS    last music position in the video (default: to the end)

Picture and sound start together. The show draws its first frame 40 ms after
the sound starts (demo tick 2) and a new one every 40 ms, so the video opens
with a leading frame, the screen of those first 40 ms (black for the whole
show, the frame before --from otherwise); the k-th frame drawn (k = 0, 1, ...)
is frame k + 1 of the video, at (k + 1) x 40 ms, when the show draws it. The
sound runs to the end of the last frame's 40 ms.

$needs The video is written under a temporary name beside OUT and
renamed into place only when complete; on any error, or on Ctrl-C or kill
(which stop the capture and the encoder at once), OUT is left as it was. An
OUT that is a symbolic link is written through; an existing OUT keeps its
permission bits.
Exit status: 0 done, 1 failure, 2 bad arguments.
EOF
}

die() { echo "video.sh: $1" >&2; exit "${2:-1}"; }

# Set before anything is made, so that every way out removes what was, and
# stops the steps still running.
tmp="" part=""
cleanup() {
    local running
    running=$(jobs -p)
    [ -z "$running" ] || kill $running 2>/dev/null
    wait
    [ -z "$tmp" ] || rm -rf "$tmp"
    [ -z "$part" ] || rm -f "$part"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# Bash runs a trap only once the foreground command has ended, which for an
# encoder is minutes: each step runs in the background and the script waits
# for it, a wait that a signal cuts short.
step() {
    "$@" &
    wait $!
}

out="" scale=3 range=()
while [ $# -gt 0 ]; do
    case $1 in
        -h|--help) usage; exit 0 ;;
        -V|--version)
            # Installed, the capture tool beside the script knows the version;
            # in the source tree the project's CMakeLists.txt names it.
            if [ "$(basename "$0")" = orvalis-video ]; then
                v=$("$(dirname "$0")/orvalis-capture" --version) || exit 1
                echo "orvalis-video ${v#orvalis-capture }"
            else
                sed -n 's/^project(orvalis VERSION \([0-9.]*\).*/orvalis-video \1/p' "$(dirname "$0")/../CMakeLists.txt"
            fi
            exit 0 ;;
        --scale|--from|--to)
            [ $# -ge 2 ] || die "$1 needs a value" 2
            [[ $2 =~ ^[0-9]+$ ]] && [ ${#2} -le 6 ] || die "$1 needs a whole number, not '$2'" 2
            case $1 in
                --scale) scale=$((10#$2)); [ "$scale" -ge 1 ] && [ "$scale" -le 6 ] ||
                    die "--scale must be 1 to 6, not $2" 2 ;;
                --from) from=$((10#$2)); range+=(--from "$from") ;;
                --to) to=$((10#$2)); range+=(--to "$to") ;;
            esac
            shift 2 ;;
        -*) die "unknown option $1 (see --help)" 2 ;;
        *) [ -z "$out" ] || die "one output file only: $out and $1" 2; out=$1; shift ;;
    esac
done
[ -n "$out" ] || { usage >&2; exit 2; }
if [ -n "${from:-}" ] && [ -n "${to:-}" ] && [ "$from" -gt "$to" ]; then
    die "--from $from is after --to $to" 2
fi
case $out in
    *.mp4) format=mp4 codecs=(-c:v libx264 -preset fast -crf 20 -pix_fmt yuv420p -color_range tv
                              -movflags +faststart -c:a aac -b:a 192k) ;;
    *.webm) format=webm codecs=(-c:v libvpx-vp9 -crf 30 -b:v 0 -deadline realtime -cpu-used 6 -row-mt 1
                                -pix_fmt yuv420p -color_range tv -c:a libopus -b:a 128k) ;;
    *.mkv) format=matroska codecs=(-c:v ffv1 -level 3 -pix_fmt gray -c:a flac) ;;
    *) die "the output must end in .mp4, .webm or .mkv: $out" 2 ;;
esac

# The output's folder must take the temporary file and the rename; an
# existing output must be a regular file (a rename would replace a device).
# A symbolic link is followed, as the tools follow it: the file it names is
# replaced, the link stays.
case $out in /*) ;; *) out=$PWD/$out ;; esac
dir=$(dirname "$out")
[ -d "$dir" ] || die "no such folder: $dir"
target=$(readlink -m -- "$out")
dir=$(dirname "$target")
[ -d "$dir" ] || die "no such folder: $dir"
[ -w "$dir" ] && [ -x "$dir" ] || die "cannot write in $dir"
if [ -e "$target" ] && [ ! -f "$target" ]; then die "$out exists and is not a regular file"; fi
# In a sticky folder (/tmp) another user's file cannot be renamed over.
if [ -k "$dir" ] && [ -e "$target" ] && [ ! -O "$target" ] && [ ! -O "$dir" ] && [ "$(id -u)" != 0 ]; then
    die "cannot replace $out: $dir is sticky and the file belongs to another user"
fi
# The permission bits of the file replaced (not set-uid, set-gid nor
# sticky), or what the umask gives a new file.
if [ -e "$target" ]; then
    mode=$(printf %o $((8#$(stat -c %a "$target") & 8#777)))
else
    mode=$(printf %o $((0666 & ~0$(umask))))
fi

# ORVALIS_CAPTURE names a capture tool already built (the tests use their
# own build); installed (as orvalis-video), the script uses the capture tool
# installed beside it; otherwise build/ gets it.
capture=${ORVALIS_CAPTURE:-}
if [ -z "$capture" ] && [ "$(basename "$0")" = orvalis-video ]; then
    capture=$(dirname "$0")/orvalis-capture
else
    cd "$(dirname "$0")/.."
fi
if [ -z "$capture" ]; then
    . scripts/common.sh
    install_missing ffmpeg || die "ffmpeg and the build tools are needed"
fi
command -v ffmpeg >/dev/null || die "ffmpeg not found (on Debian: apt-get install ffmpeg)"
if [ -z "$capture" ]; then
    step cmake --preset plain >/dev/null
    step cmake --build build --target orvalis-capture >/dev/null
    capture=build/bin/orvalis-capture
fi

tmp=$(mktemp -d)
# Hidden, and short enough for any file name limit.
name=$(basename "$target")
part=$(mktemp "$dir/.${name:0:200}.XXXXXX")
start=$SECONDS

# The sound first, into a file: ffmpeg reading two pipes at once could
# stall on one while the other fills.
echo "video.sh: the sound" >&2
step "$capture" --clip --wav "$tmp/sound.wav" "${range[@]}"

echo "video.sh: the picture at ${scale}x ($((320 * scale))x$((240 * scale))), encoding $format" >&2
# The frames through a named pipe, so that both ends are children of this
# script that a signal can stop.
mkfifo "$tmp/frames"
"$capture" --clip --y4m - "${range[@]}" >"$tmp/frames" &
frames_pid=$!
step ffmpeg -nostdin -hide_banner -loglevel error -nostats \
    -f yuv4mpegpipe -i "$tmp/frames" -i "$tmp/sound.wav" -map 0:v:0 -map 1:a:0 \
    -vf "scale=iw*$scale:ih*$scale:flags=neighbor" "${codecs[@]}" -f "$format" -y "$part"
wait $frames_pid

chmod "$mode" "$part"
mv -f "$part" "$target"
part=""
echo "video.sh: wrote $out ($(du -h "$target" | cut -f1)) in $((SECONDS - start)) s" >&2
