#!/usr/bin/env bash
# A video of the show, rendered offline by orvalis-capture and encoded by
# ffmpeg. See usage below.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: scripts/video.sh OUT.mp4|OUT.webm|OUT.mkv [--scale N] [--from POS] [--to POS]

Renders the show offline (build/bin/orvalis-capture, the same frames and sound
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

Installs ffmpeg when it is missing (as root, like run.sh) and builds the capture
tool in build/. The video is written under a temporary name beside OUT and
renamed into place only when complete; on any error OUT is left as it was.
Exit status: 0 done, 1 failure, 2 bad arguments.
EOF
}

die() { echo "video.sh: $1" >&2; exit "${2:-1}"; }

out="" scale=3 range=()
while [ $# -gt 0 ]; do
    case $1 in
        -h|--help) usage; exit 0 ;;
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
case $out in /*) ;; *) out=$PWD/$out ;; esac
dir=$(dirname "$out")
[ -d "$dir" ] || die "no such folder: $dir"
[ -w "$dir" ] && [ -x "$dir" ] || die "cannot write in $dir"
if [ -e "$out" ] && [ ! -f "$out" ]; then die "$out exists and is not a regular file"; fi

# ORVALIS_CAPTURE names a capture tool already built (the tests use their
# own build); otherwise build/ gets it.
cd "$(dirname "$0")/.."
capture=${ORVALIS_CAPTURE:-}
if [ -z "$capture" ]; then
    . scripts/common.sh
    install_missing ffmpeg || die "ffmpeg and the build tools are needed"
fi
command -v ffmpeg >/dev/null || die "ffmpeg not found (on Debian: apt-get install ffmpeg)"
if [ -z "$capture" ]; then
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build --target orvalis-capture >/dev/null
    capture=build/bin/orvalis-capture
fi

tmp=$(mktemp -d)
part=$(mktemp "$dir/.$(basename "$out").XXXXXX")
trap 'rm -rf "$tmp"; rm -f "$part"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
start=$SECONDS

# The sound first, into a file: ffmpeg reading two pipes at once could
# stall on one while the other fills.
echo "video.sh: the sound" >&2
"$capture" --clip --wav "$tmp/sound.wav" "${range[@]}"

echo "video.sh: the picture at ${scale}x ($((320 * scale))x$((240 * scale))), encoding $format" >&2
"$capture" --clip --y4m - "${range[@]}" |
    ffmpeg -nostdin -hide_banner -loglevel error -nostats \
        -f yuv4mpegpipe -i - -i "$tmp/sound.wav" -map 0:v:0 -map 1:a:0 \
        -vf "scale=iw*$scale:ih*$scale:flags=neighbor" "${codecs[@]}" -f "$format" -y "$part"

chmod "$(printf %o $((0666 & ~0$(umask))))" "$part"
mv -f "$part" "$out"
echo "video.sh: wrote $out ($(du -h "$out" | cut -f1)) in $((SECONDS - start)) s" >&2
