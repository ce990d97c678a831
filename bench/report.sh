#!/usr/bin/env bash
# Runs every benchmark (bench/*.cpp -> build/bin/bench_*) and writes
# docs/PERFORMANCE.md: per-effect and whole-frame cost in ns and
# instructions per pixel, the mixer's instructions per voice-sample, the
# song's render speed against real time and against libxmp, the start-up
# cost of the tables, and the live show's peak memory.
#   bench/report.sh [OUT.md]          OUT defaults to docs/PERFORMANCE.md
# Times come from Google Benchmark (CPU time); instruction counts from
# callgrind (valgrind), which counts the same on any machine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing valgrind python3
out=${1:-docs/PERFORMANCE.md}
build=build
build_tree "$build" >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 1. Every benchmark program, timed.
for b in "$build"/bin/bench_*; do
    name=$(basename "$b")
    echo "report: timing $name" >&2
    "$b" --benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        --benchmark_format=json >"$tmp/$name.json" 2>/dev/null
done

# 2. Instruction counts: each benchmark alone under callgrind; the report
# reads the calls of the measured function and their inclusive cost.
callgrind() {  # callgrind ID BENCH FILTER
    echo "report: counting $1" >&2
    valgrind --tool=callgrind --compress-strings=no --compress-pos=no --callgrind-out-file="$tmp/$1.cg" \
        "$build/bin/$2" --benchmark_filter="$3" --benchmark_min_time=0.01 >/dev/null 2>&1
}
callgrind frame bench_frame 'BM_WorstCaseFrame$'
callgrind kokko bench_effects_post 'BM_filter_kokko/250/0$'
callgrind vmaf bench_effects_post 'BM_vert_maf/60$'
callgrind hmaf bench_effects_post 'BM_horiz_maf$'
callgrind blox bench_effects_post 'BM_blox/20$'
callgrind noise bench_effects_post 'BM_noise$'
callgrind filmi bench_effects_post 'BM_filmi$'
callgrind mosaic bench_effects_post 'BM_mosaic$'
callgrind halftone bench_effects_post 'BM_halftone$'
callgrind video_add bench_effects_video_tunnel_text 'BM_show_video/0$'
callgrind video_put bench_effects_video_tunnel_text 'BM_show_video/16$'
callgrind tunnel bench_effects_video_tunnel_text 'BM_tunneli/0$'
callgrind text bench_effects_video_tunnel_text 'BM_text_put$'
callgrind mix4 bench_mixer 'BM_mix_mono/4/0$'
callgrind mix32 bench_mixer 'BM_mix_mono/32/0$'
callgrind mix4i bench_mixer 'BM_mix_mono/4/1$'
callgrind song bench_render 'BM_render_song$'
callgrind tables bench_startup 'BM_build_effect_tables$'
callgrind get bench_startup 'BM_mzx_get$'

# 3. modrender on the song, as a user runs it: CPU time of 20 whole renders
# (WAV writing included) from the process accounting.
echo "report: modrender" >&2
song="$build/assets/media/formula3.mod"
/usr/bin/time -f "%U %S" -o "$tmp/modrender.time" bash -c \
    "for i in \$(seq 20); do '$build/bin/modrender' '$song' '$tmp/song.wav' || exit 1; done"
echo "$(cat "$tmp/modrender.time") $(stat -c %s "$tmp/song.wav")" >"$tmp/modrender.txt"

# 4. The live show's peak memory: headless, its audio going to the disk
# driver at the pace of a sound card, for 8 seconds.
echo "report: peak memory of orvalis" >&2
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=46 \
    "$build/bin/orvalis" >/dev/null 2>&1 &
pid=$!
sleep 8
grep -E '^(VmHWM|VmRSS|RssAnon|RssFile|VmData):' "/proc/$pid/status" >"$tmp/memory.txt" || true
kill -TERM $pid 2>/dev/null || true
wait $pid 2>/dev/null || true

python3 - "$tmp" "$out" <<'EOF'
import json, os, platform, subprocess, sys, time
tmp, out = sys.argv[1], sys.argv[2]

def bench(prog):
    """name -> (cpu ns per iteration, items per CPU second, counters) from the medians."""
    data = json.load(open(os.path.join(tmp, prog + '.json')))
    scale = {'ns': 1, 'us': 1e3, 'ms': 1e6, 's': 1e9}
    res = {}
    for b in data['benchmarks']:
        if b.get('aggregate_name') != 'median':
            continue
        name = b['run_name']
        res[name] = (b['cpu_time'] * scale[b['time_unit']], b.get('items_per_second'), b)
    return res, data['context']

def calls(cg, *funcs):
    """Calls of the functions (names without parameters) and their inclusive instructions."""
    n = cost = 0
    cfn = None
    lines = open(os.path.join(tmp, cg + '.cg')).read().splitlines()
    for i, l in enumerate(lines):
        if l.startswith('cfn='):
            cfn = l[4:]
        elif l.startswith('calls=') and cfn and any(cfn.startswith(f + '(') for f in funcs):
            n += int(l[6:].split()[0])
            cost += int(lines[i + 1].split()[1])
    return n, cost

benches = {}
context = None
for f in sorted(os.listdir(tmp)):
    if f.endswith('.json'):
        r, context = bench(f[:-5])
        benches.update(r)

def per_pixel(name, cg, func, pixels):
    ns, ips, _ = benches[name]
    n, cost = calls(cg, func)
    per_call = cost / n if n else float('nan')
    return ns, per_call, ns / pixels, per_call / pixels

rows = []
effects = [
    ('tunnel, plain picture', 'BM_tunneli/0', 'tunnel', 'tunneli', 64000),
    ('video, drawn over', 'BM_show_video/16', 'video_put', 'show_video', 64000),
    ('video, added onto the tunnel', 'BM_show_video/0', 'video_add', 'show_video', 64000),
    ('lettering (38 x 207 stamp)', 'BM_text_put', 'text', 'text_put', 38 * 207),
    ('blur, vertical, radius 60', 'BM_vert_maf/60', 'vmaf', 'vert_maf', 64000),
    ('blur, horizontal', 'BM_horiz_maf', 'hmaf', 'horiz_maf', 64000),
    ('feedback (zoom 250, no turn)', 'BM_filter_kokko/250/0', 'kokko', 'filter_kokko', 64000),
    ('blox (20-pixel blocks)', 'BM_blox/20', 'blox', 'blox', 64000),
    ('dust and scratch', 'BM_noise', 'noise', 'noise', 64000),
    ('film strip', 'BM_filmi', 'filmi', 'filmi', 64000),
    ('mosaic', 'BM_mosaic', 'mosaic', 'mosaic', 64000),
    ('halftone', 'BM_halftone', 'halftone', 'halftone', 64000),
]
for label, name, cg, func, px in effects:
    rows.append((label, f'`{name}`') + per_pixel(name, cg, func, px))

frame_ns = benches['BM_WorstCaseFrame'][0]
fn_pipe, fc_pipe = calls('frame', 'effect_pipeline')
fn_blit, fc_blit = calls('frame', 'blit_frame')
frame_ipp = (fc_pipe + fc_blit) / fn_pipe / 64000

def mixer(cg, voices):
    n, cost = calls(cg, 'sd_mix_mono')
    return cost / n / 1075 / voices, cost / n / 1075
mix4 = mixer('mix4', 4)
mix32 = mixer('mix32', 32)
mix4i = mixer('mix4i', 4)

song = benches['BM_render_song'][2]
xmp = benches.get('BM_render_song_libxmp', (None, None, None))[2]
ours_x = song['x_realtime']
xmp_x = xmp['x_realtime'] if xmp else float('nan')
audio_s = song['audio_s']
sn, scost = calls('song', 'mix_newhand')
song_frames = audio_s * 44100

user, sys_, wav_bytes = open(os.path.join(tmp, 'modrender.txt')).read().split()
mr_cpu = (float(user) + float(sys_)) / 20
mr_audio = (int(wav_bytes) - 44) / 2 / 44100
mr_x = mr_audio / mr_cpu if mr_cpu > 0 else float('inf')

tables_ns = benches['BM_build_effect_tables'][0]
get_ns = benches['BM_mzx_get'][0]
pal_ns = benches['BM_init_palette'][0]
bit_ns = benches['BM_init_bit_table'][0]
tn, tcost = calls('tables', 'build_effect_tables')
gn, gcost = calls('get', 'mzx_get')

mem = {}
for l in open(os.path.join(tmp, 'memory.txt')):
    k, v = l.split(':')
    mem[k] = int(v.split()[0])

def f(x, d=1):
    return f'{x:,.{d}f}'

cpu = 'unknown'
for l in open('/proc/cpuinfo'):
    if l.startswith('model name'):
        cpu = l.split(':', 1)[1].strip()
        break
gcc = subprocess.run(['g++', '--version'], capture_output=True, text=True).stdout.splitlines()[0]
xmpver = subprocess.run(['dpkg-query', '-W', '-f=${Version}', 'libxmp-dev'], capture_output=True, text=True).stdout

L = []
L.append('# Performance')
L.append('')
L.append(f'Written by `bench/report.sh` on {time.strftime("%Y-%m-%d")}: {context["num_cpus"]} x {cpu} at '
         f'{context["mhz_per_cpu"]} MHz, {gcc}, build type RelWithDebInfo (-O2; the mixer -O3). '
         'Times are the median CPU time of three Google Benchmark runs of at least one second; the machine '
         'is shared, so they move by a few per cent from run to run. Instruction counts come from callgrind '
         'and do not depend on the load. A pixel is one of the 320 x 200 frame\'s 64000; a voice-sample is '
         'one voice\'s contribution to one output sample.')
L.append('')
L.append('## Summary')
L.append('')
L.append('| figure | measured | goal |')
L.append('|---|---|---|')
def goal(ok):
    return 'met' if ok else '**not met**'
L.append(f'| song render speed, live callback path (`BM_render_song`) | {f(ours_x, 0)} x real time | 3000 x: {goal(ours_x >= 3000)} |')
L.append(f'| the same song in libxmp {xmpver} (nearest neighbour, mono, 44100 Hz) | {f(xmp_x, 0)} x real time | |')
L.append(f'| ours against libxmp, same run | **{ours_x / xmp_x:.2f} x** | 2.5 x: {goal(ours_x / xmp_x >= 2.5)} |')
L.append(f'| `modrender` on the song, WAV writing and process start included | {f(mr_x, 0)} x real time | |')
L.append(f'| worst-case frame, pipeline and blit | {f(frame_ns / 1000, 0)} us = {frame_ns / 40e6 * 100:.1f} % of the 40 ms frame | |')
L.append(f'| worst-case frame per pixel | {f(frame_ns / 64000, 2)} ns, {f(frame_ipp, 1)} instructions | |')
L.append(f'| mixer, mono pass, 4 voices | {f(mix4[0], 2)} instructions per voice-sample | |')
L.append(f'| start-up: every effect table | {f(tables_ns / 1e6, 2)} ms | |')
L.append(f'| start-up: loading the song (`mzx_get`) | {f(get_ns / 1e3, 0)} us | |')
L.append(f'| the live show\'s peak resident memory | {f(mem.get("VmHWM", 0) / 1024, 1)} MiB | |')
L.append('')
L.append('## Effects, per pixel')
L.append('')
L.append('Each effect over a 320 x 200 test card (bench/effects_post.cpp, bench/effects_video_tunnel_text.cpp). '
         'Instructions are the inclusive count of the effect\'s function per call; per pixel, both are divided by the '
         'pixels of the frame (of the stamp for the lettering), so the dust and the film strip, which touch few '
         'of them, come out near zero.')
L.append('')
L.append('| effect | benchmark | us per call | instructions per call | ns per pixel | instructions per pixel |')
L.append('|---|---|---:|---:|---:|---:|')
for label, name, ns, ipc, nspp, ipp in rows:
    L.append(f'| {label} | {name} | {f(ns / 1e3, 2)} | {f(ipc, 0)} | {f(nspp, 3)} | {f(ipp, 2)} |')
L.append(f'| **worst-case frame**: tunnel, video added, lettering, blur, feedback, blox, dust, film strip, blit '
         f'| `BM_WorstCaseFrame` | {f(frame_ns / 1e3, 1)} | {f(frame_ipp * 64000, 0)} | {f(frame_ns / 64000, 3)} '
         f'| {f(frame_ipp, 2)} |')
L.append('')
L.append(f'The worst-case frame (bench/frame.cpp) takes {f(frame_ns / 1000, 0)} us here; '
         f'{f(fc_pipe / fn_pipe / 1e6, 2)} M instructions in `effect_pipeline` and '
         f'{f(fc_blit / fn_blit / 1e6, 2)} M in `blit_frame` per frame.')
L.append('')
L.append('## Mixer')
L.append('')
L.append('One mono pass of 1075 output samples (one player tick at 44100 Hz) into 16-bit output, looping '
         'samples at periods 113 and up (bench/mixer.cpp). Instructions are `sd_mix_mono`\'s inclusive count: '
         'hand-over of the voices, mixing and the conversion to 16-bit.')
L.append('')
L.append('| voices, loops | ns per output sample | instructions per voice-sample | instructions per output sample |')
L.append('|---|---:|---:|---:|')
for label, name, m in [('4, plain', 'BM_mix_mono/4/0', mix4), ('32, plain', 'BM_mix_mono/32/0', mix32),
                       ('4, interpolating', 'BM_mix_mono/4/1', mix4i)]:
    ns, ips, _ = benches[name]
    L.append(f'| {label} | {f(1e9 / ips, 2)} | {f(m[0], 2)} | {f(m[1], 1)} |')
L.append('')
L.append('## The song, rendered')
L.append('')
L.append(f'One pass of the embedded song, {f(audio_s, 1)} s of audio ({f(song_frames, 0)} frames), from the '
         'start until it first comes back to its restart position, through `render_buffer`: 2048-frame buffers '
         'of the live audio callback `mix_newhand`, which runs the player ticks and the mixer exactly as in the '
         'show (bench/render.cpp). libxmp renders the same number of frames of the same module file at '
         '44100 Hz, mono, 16-bit, nearest-neighbour interpolation, its other settings at their defaults, in the '
         'same program run.')
L.append('')
L.append('| renderer | CPU ms per pass | x real time |')
L.append('|---|---:|---:|')
L.append(f'| ours (`BM_render_song`) | {f(benches["BM_render_song"][0] / 1e6, 1)} | {f(ours_x, 0)} |')
if xmp:
    L.append(f'| libxmp (`BM_render_song_libxmp`) | {f(benches["BM_render_song_libxmp"][0] / 1e6, 1)} | {f(xmp_x, 0)} |')
L.append(f'| `modrender formula3.mod song.wav` (mean of 20 runs, whole process) | {f(mr_cpu * 1000, 1)} | {f(mr_x, 0)} |')
L.append('')
L.append(f'Ours is **{ours_x / xmp_x:.2f} times** as fast as libxmp. Under callgrind the live callback costs '
         f'{f(scost / (sn * 2048), 1)} instructions per output sample, player ticks included.')
L.append('')
L.append('## Start-up')
L.append('')
L.append('| step | time | instructions |')
L.append('|---|---:|---:|')
L.append(f'| `build_effect_tables` (feedback, blur, mosaic, halftone, tunnel tables) | {f(tables_ns / 1e6, 3)} ms | {f(tcost / max(tn, 1) / 1e6, 2)} M |')
L.append(f'| `init_palette_rgb565` | {f(pal_ns / 1e3, 2)} us | |')
L.append(f'| `init_bit_table` (the video player\'s table, on its first frame) | {f(bit_ns / 1e3, 2)} us | |')
L.append(f'| `mzx_get` on the song (pattern conversion, samples, player reset) | {f(get_ns / 1e3, 0)} us | {f(gcost / max(gn, 1) / 1e6, 2)} M |')
L.append('')
L.append('## Memory of the live show')
L.append('')
L.append('`orvalis` run headless for 8 seconds (SDL_VIDEODRIVER=dummy, SDL_AUDIODRIVER=disk paced like a sound '
         'card), read from /proc/PID/status:')
L.append('')
L.append('| figure | KiB |')
L.append('|---|---:|')
for k, label in [('VmHWM', 'peak resident (VmHWM)'), ('VmRSS', 'resident at 8 s'), ('RssAnon', 'of which anonymous'),
                 ('RssFile', 'of which file-backed (program, media, libraries)'), ('VmData', 'data segment and heap')]:
    if k in mem:
        L.append(f'| {label} | {f(mem[k], 0)} |')
L.append('')
L.append('## Every benchmark')
L.append('')
L.append('Medians of three runs, CPU time per iteration.')
L.append('')
L.append('| benchmark | CPU time | items per second | counters |')
L.append('|---|---:|---:|---|')
skip = {'name', 'run_name', 'run_type', 'repetitions', 'repetition_index', 'threads', 'aggregate_name',
        'aggregate_unit', 'iterations', 'real_time', 'cpu_time', 'time_unit', 'items_per_second', 'family_index',
        'per_family_instance_index', 'error_occurred', 'error_message'}
for name, (ns, ips, b) in benches.items():
    extra = ', '.join(f'{k}={v:.4g}' for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
    t = f'{ns / 1e6:.3f} ms' if ns >= 1e6 else f'{ns / 1e3:.3f} us' if ns >= 1e3 else f'{ns:.1f} ns'
    L.append(f'| `{name}` | {t} | {f(ips, 0) if ips else ""} | {extra} |')
L.append('')
open(out, 'w').write('\n'.join(L))
print(f'report: wrote {out}', file=sys.stderr)
EOF
