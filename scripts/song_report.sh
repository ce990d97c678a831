#!/usr/bin/env bash
# Measures the song as a listener hears its form: one pass of
# build/assets/media/formula3.mod (or SONG) through modrender, then
#   - ffmpeg's EBU R128 meter: integrated loudness, loudness range, true peak;
#   - song-report: clipped samples, sample and true peak, the change of
#     texture (loudness, brightness, onset density, pitch classes of every
#     16-row block) at order boundaries against inside orders, and the onset
#     autocorrelation at the beat;
# and checks them against the goals below. Exit status 1 when one is missed.
#   scripts/song_report.sh [--write] [BUILD_DIR [SONG]]
# --write also rewrites the report section of docs/SONG.md (per-order
# figures included) and redraws docs/song-spectrogram.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing ffmpeg sox

write=0
if [ "${1:-}" = --write ]; then write=1; shift; fi
build=${1:-build}
song=${2:-$build/assets/media/formula3.mod}
[ -f "$build/CMakeCache.txt" ] || { echo "song_report: no build in $build (run ./test.sh first)" >&2; exit 1; }
cmake --build "$build" --target modrender song-report orvalis_media >/dev/null
[ -f "$song" ] || { echo "song_report: $song: no such file" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bin/modrender" "$song" "$tmp/song.wav" --ticks-log "$tmp/ticks.log"
"$build/bin/song-report" "$tmp/song.wav" "$tmp/ticks.log" --blocks >"$tmp/report.txt"
ffmpeg -hide_banner -nostats -i "$tmp/song.wav" -af ebur128=peak=true:framelog=verbose -f null - 2>"$tmp/r128.txt"

figure() { awk -v k="$1" '$1 == k { print $2 }' "$tmp/report.txt"; }
r128() { grep -E "^ +$1" "$tmp/r128.txt" | tail -1 | awk '{ print $(NF - 1) }'; }
integrated=$(r128 "I:")
lra=$(r128 "LRA:")
true_peak=$(r128 "Peak:")

# Goals: name, value, comparison, bound.
failed=0
goals=$(cat <<EOF
integrated_lufs $integrated >= -16
integrated_lufs $integrated <= -12
loudness_range_lu $lra >= 8
true_peak_dbtp $true_peak <= -1
clipped_samples $(figure clipped) <= 0
texture_ratio $(figure texture_ratio) >= 1.5
beat_autocorrelation $(figure beat_autocorrelation) >= 0.6
EOF
)
table="| figure | value | goal |
|---|---|---|"
last=""
while read -r name value op bound; do
    if awk -v v="$value" -v b="$bound" -v op="$op" 'BEGIN { exit !(op == ">=" ? v >= b : v <= b) }'; then
        mark=ok
    else
        mark=MISSED
        failed=1
    fi
    echo "$name $value ($op $bound) $mark"
    # A second bound of the same figure joins its row.
    if [ "$name" = "$last" ]; then
        table="${table% |} and $op $bound |"
    else
        table="$table
| $name | $value | $op $bound |"
    fi
    last=$name
done <<<"$goals"
for k in seconds sample_peak_dbfs rms_dbfs texture_boundary_median texture_inside_median; do
    echo "$k $(figure "$k")"
done

if [ $write = 1 ]; then
    # Per order: its level and the mean features of its four blocks.
    orders=$(awk '$1 == "block" {
            o = $2; n[o]++; e[o] += 10 ^ (($5 + 0.691) / 10); b[o] += $7; d[o] += $8
            if ($3 == 0) { t[o] = $4; ch[o] = ($10 == "" ? "" : $10) }
        }
        END {
            print "| order | starts at (s) | loudness (LUFS, ungated) | brightness (oct. above 55 Hz) | onsets per s | change at its start |"
            print "|---|---|---|---|---|---|"
            for (o = 0; o in n; o++)
                printf "| %d | %.1f | %.1f | %.2f | %.1f | %s |\n", o, t[o], 10 * log(e[o] / n[o]) / log(10) - 0.691,
                       b[o] / n[o], d[o] / n[o], ch[o]
        }' "$tmp/report.txt")
    section="<!-- song-report: written by scripts/song_report.sh --write; do not edit by hand -->
Measured over one pass of \`modrender\` ($(figure seconds) s): EBU R128 figures from
\`ffmpeg -af ebur128=peak=true\`, the others from \`song-report\`.

$table
| texture change at order boundaries (median) | $(figure texture_boundary_median) | |
| texture change inside orders (median) | $(figure texture_inside_median) | |
| sample peak (dBFS) | $(figure sample_peak_dbfs) | |

$orders
<!-- /song-report -->"
    doc=docs/SONG.md
    [ -f $doc ] || { echo "song_report: $doc is missing" >&2; exit 1; }
    grep -q '^<!-- song-report' $doc || { echo "song_report: $doc has no report section" >&2; exit 1; }
    awk -v section="$section" '
        /^<!-- song-report/ { print section; skip = 1; next }
        /^<!-- \/song-report -->/ { skip = 0; next }
        !skip { print }' $doc >"$tmp/SONG.md"
    cp "$tmp/SONG.md" $doc
    sox "$tmp/song.wav" -n spectrogram -x 1600 -y 400 -z 90 \
        -t "formula3: one pass through the player and mixer at 44100 Hz" -o docs/song-spectrogram.png
    echo "wrote $doc and docs/song-spectrogram.png"
fi
exit $failed
