#!/usr/bin/env bash
# scripts/video.sh on a short stretch of the show: a lossless video decoded
# back gives the captured frames and the WAV exactly, nearest-neighbour
# scaling makes uniform blocks, the MP4 has the right frames, rate and
# durations, and bad requests fail cleanly without leaving files behind.
set -u
. "$(dirname "$0")/lib.bash" "$1"
SRC=$2
command -v ffmpeg >/dev/null || { echo "video e2e: skipped, no ffmpeg"; exit 77; }
export ORVALIS_CAPTURE=$BUILD/bin/orvalis-capture
video() { "$BASH" "$SRC/scripts/video.sh" "$@" 2>"$tmp/err"; }
decode() { ffmpeg -nostdin -v error -i "$1" "${@:2}"; }

# Rows 100 to 102: the leading frame and a dozen frames of the show.
"$ORVALIS_CAPTURE" --clip --y4m "$tmp/clip.y4m" --wav "$tmp/clip.wav" --from 100 --to 102 ||
    fail "capture failed"
header=$(head -n 1 "$tmp/clip.y4m")
[ "$header" = "YUV4MPEG2 W320 H240 F25:1 Ip A1:1 Cmono XCOLORRANGE=FULL" ] || fail "Y4M header: $header"
body=$(($(stat -c %s "$tmp/clip.y4m") - ${#header} - 1))
frames=$((body / (6 + 320 * 240)))
[ $((body % (6 + 320 * 240))) -eq 0 ] && [ "$frames" -gt 5 ] || fail "Y4M body of $body bytes"
ffmpeg -nostdin -v error -i "$tmp/clip.y4m" -f rawvideo -pix_fmt gray "$tmp/clip.grey" ||
    fail "ffmpeg cannot read the Y4M stream"
[ "$(stat -c %s "$tmp/clip.grey")" -eq $((frames * 320 * 240)) ] || fail "Y4M frames are not 320x240 grey"

video "$tmp/clip.mkv" --scale 1 --from 100 --to 102 || fail "lossless video: $(cat "$tmp/err")"
decode "$tmp/clip.mkv" -map 0:v -f rawvideo -pix_fmt gray "$tmp/mkv.grey"
cmp -s "$tmp/mkv.grey" "$tmp/clip.grey" || fail "the lossless picture differs from the captured frames"
decode "$tmp/clip.mkv" -map 0:a -f s16le "$tmp/mkv.pcm"
tail -c +45 "$tmp/clip.wav" | cmp -s - "$tmp/mkv.pcm" || fail "the lossless sound differs from the WAV"

# 2x: every 2x2 block uniform (picking any pixel of each block and
# enlarging again gives the same picture), and the blocks are the frames.
video "$tmp/big.mkv" --scale 2 --from 100 --to 102 || fail "2x video: $(cat "$tmp/err")"
decode "$tmp/big.mkv" -map 0:v -f rawvideo -pix_fmt gray "$tmp/big.grey"
[ "$(stat -c %s "$tmp/big.grey")" -eq $((frames * 640 * 480)) ] || fail "2x frames are not 640x480"
decode "$tmp/big.mkv" -map 0:v -vf "scale=iw/2:ih/2:flags=neighbor" -f rawvideo -pix_fmt gray "$tmp/small.grey"
cmp -s "$tmp/small.grey" "$tmp/clip.grey" || fail "2x video is not the frames enlarged"
decode "$tmp/big.mkv" -map 0:v -vf "scale=iw/2:ih/2:flags=neighbor,scale=iw*2:ih*2:flags=neighbor" \
    -f rawvideo -pix_fmt gray "$tmp/again.grey"
cmp -s "$tmp/again.grey" "$tmp/big.grey" || fail "2x video has blocks that are not uniform"

# The MP4 as shared: its frame count, 25 frames per second, and picture and
# sound of the same length within one frame.
video "$tmp/clip.mp4" --from 100 --to 102 || fail "MP4: $(cat "$tmp/err")"
probe() { ffprobe -v error -count_frames -select_streams "$1" -show_entries "stream=$2" -of csv=p=0 "$tmp/clip.mp4"; }
[ "$(probe v nb_read_frames)" = "$frames" ] || fail "MP4 has $(probe v nb_read_frames) frames, not $frames"
[ "$(probe v r_frame_rate)" = "25/1" ] || fail "MP4 runs at $(probe v r_frame_rate)"
[ "$(probe v width,height)" = "960,720" ] || fail "MP4 is $(probe v width,height), not 960x720 by default"
[ "$(probe v codec_name,pix_fmt)" = "h264,yuv420p" ] || fail "MP4 video is $(probe v codec_name,pix_fmt)"
[ "$(probe a codec_name)" = "aac" ] || fail "MP4 sound is $(probe a codec_name)"
vd=$(probe v duration) ad=$(probe a duration)
awk -v v="$vd" -v a="$ad" -v n="$frames" 'BEGIN { d = v - a; exit !(d < 0.04 && d > -0.04 && v > (n - 0.5) * 0.04) }' ||
    fail "MP4 picture lasts $vd s and sound $ad s for $frames frames"
first=$(LC_ALL=C grep -obUa -m 1 -e moov -e mdat "$tmp/clip.mp4" | head -n 1 | cut -d: -f2)
[ "$first" = moov ] || fail "MP4 index is not at the front (+faststart)"

# Bad requests: a clear message, non-zero status, nothing left behind.
mkdir "$tmp/out" "$tmp/tmpdir"
export TMPDIR=$tmp/tmpdir
expect_error() {  # STATUS WORDS ARGS...
    local want=$1 words=$2
    shift 2
    video "$@"
    local rc=$?
    [ $rc -eq "$want" ] || fail "video.sh $* returned $rc, not $want: $(cat "$tmp/err")"
    grep -qi "$words" "$tmp/err" || fail "video.sh $*: no clear message: $(cat "$tmp/err")"
    [ -z "$(ls -A "$tmp/out")" ] || fail "video.sh $* left $(ls -A "$tmp/out")"
}
expect_error 2 "after" "$tmp/out/v.mp4" --from 500 --to 400
expect_error 2 "whole number" "$tmp/out/v.mp4" --from x
expect_error 2 "1 to 6" "$tmp/out/v.mp4" --scale 7
expect_error 2 "must end in" "$tmp/out/v.avi"
expect_error 2 "no frame" "$tmp/out/v.mp4" --from 1900
expect_error 1 "no such folder" "$tmp/out/missing/v.mp4"
chmod 555 "$tmp/out"
[ "$(id -u)" = 0 ] || expect_error 1 "cannot write" "$tmp/out/v.mp4"
chmod 755 "$tmp/out"
mkdir "$tmp/out/v.mp4"
video "$tmp/out/v.mp4" --to 0
[ $? -eq 1 ] && grep -q "not a regular file" "$tmp/err" || fail "a folder as output: $(cat "$tmp/err")"
rmdir "$tmp/out/v.mp4"
# Without ffmpeg on the PATH.
mkdir "$tmp/bin"
for t in dirname basename readlink stat; do ln -s "$(command -v $t)" "$tmp/bin/$t"; done
PATH=$tmp/bin video "$tmp/out/v.mp4" --to 0
[ $? -eq 1 ] && grep -q "ffmpeg not found" "$tmp/err" || fail "no ffmpeg: $(cat "$tmp/err")"
[ -z "$(ls -A "$tmp/out")" ] || fail "a failed run left $(ls -A "$tmp/out")"

# An output that is a link is written through, as the tools do, and an
# existing output keeps its permission bits (never set-uid).
echo old >"$tmp/out/real.mkv"
chmod 4750 "$tmp/out/real.mkv"
ln -s real.mkv "$tmp/out/link.mkv"
video "$tmp/out/link.mkv" --scale 1 --from 100 --to 100 || fail "through a link: $(cat "$tmp/err")"
[ -L "$tmp/out/link.mkv" ] || fail "the output link was replaced by a file"
[ "$(stat -c %a "$tmp/out/real.mkv")" = 750 ] || fail "the output has mode $(stat -c %a "$tmp/out/real.mkv")"
[ "$(head -c 4 "$tmp/out/real.mkv" | od -An -tx1 | tr -d ' ')" = 1a45dfa3 ] || fail "no Matroska file written"
rm "$tmp/out/link.mkv" "$tmp/out/real.mkv"
# A name as long as a file system takes: its temporary name still fits.
long=$(printf 'v%.0s' $(seq 251)).mkv
video "$tmp/out/$long" --scale 1 --from 100 --to 100 || fail "a long name: $(cat "$tmp/err")"
[ "$(ls -A "$tmp/out")" = "$long" ] || fail "a long name left $(ls -A "$tmp/out")"
rm "$tmp/out/$long"

# A signal to the script stops its steps at once and leaves nothing: no
# output, no temporary file or folder, no process.
for sig in TERM INT; do
    set -m  # with job control the script hears SIGINT, as from a terminal
    "$BASH" "$SRC/scripts/video.sh" "$tmp/out/s.mp4" 2>"$tmp/err" &
    pid=$!
    set +m
    for _ in $(seq 300); do grep -q "the picture" "$tmp/err" && break; sleep 0.1; done
    sleep 1
    kids=$(ps -o pid= --ppid $pid | tr '\n' ' ')
    [ -n "$kids" ] || fail "SIG$sig: no step running to stop: $(cat "$tmp/err")"
    kill -$sig $pid
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && fail "SIG$sig: video.sh still runs 10 s later"
    { wait $pid; } 2>/dev/null
    rc=$?
    [ $rc -eq $((128 + $(kill -l $sig))) ] || fail "SIG$sig: video.sh ended with status $rc"
    for k in $kids; do kill -0 "$k" 2>/dev/null && fail "SIG$sig: step $k still runs"; done
    [ -z "$(ls -A "$tmp/out" "$TMPDIR" | grep -v ':$' | grep .)" ] || fail "SIG$sig left $(ls -A "$tmp/out" "$TMPDIR")"
done
echo "video e2e: ok"
