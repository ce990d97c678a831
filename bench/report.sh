#!/usr/bin/env bash
# Runs every benchmark (bench/*.cpp -> build/bin/bench_*) and writes
# docs/PERFORMANCE.md: per-effect and whole-frame cost in ns and
# instructions per pixel, the mixer's instructions per voice-sample, the
# song's render speed against real time and against libxmp, the start-up
# cost of the tables, the live show's peak memory, and what the show costs
# on its ARMv4T target ("On the target").
#   bench/report.sh [OUT.md]          OUT defaults to docs/PERFORMANCE.md
# Times come from Google Benchmark (CPU time); instruction counts from
# callgrind (valgrind), which counts the same on any machine; ARM
# instruction counts from the ARM build of bench/arm/driver.cpp under
# qemu-arm with the counter of bench/arm (scripts/arm.sh builds it), and its
# core cycles from the cycle model of bench/arm at two memory settings; data
# cache misses also from valgrind's model of the target's 16 KB cache.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing valgrind python3 g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user
out=${1:-docs/PERFORMANCE.md}
build=build
build_tree plain "$build" >/dev/null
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

# 5. On the target. ARM instructions: the driver's worst-case frames, the
# same frames step by step, and the audio pieces, counted under qemu. Data
# cache: the target's (16 KB, 64-way, 32-byte lines) modelled by cachegrind
# on the host build of the driver; a run of no frames takes out the start-up.
# Per step, callgrind's model of the same cache splits the misses.
frames=50
echo "report: ARM build" >&2
scripts/arm.sh --build-only "$build" >&2
count() {
    bash bench/arm/count.sh build-arm/bin/icount.so arm-linux-gnueabi-nm build-arm/bin/orvalis-armbench "$@"
}
echo "report: counting ARM instructions" >&2
count frames $frames >"$tmp/arm_frames.txt"
count steps $frames >"$tmp/arm_steps.txt"
count audio >"$tmp/arm_audio.txt"
if ! diff <(grep '^check' "$tmp/arm_frames.txt") <(grep '^check' "$tmp/arm_steps.txt") >&2; then
    echo "report: the driver's steps do not draw the pipeline's frames" >&2
    exit 1
fi
# Cycles: the same runs under the cycle model (bench/arm/cycles.c), at two
# memory settings: line fill 30 / write-buffer drain 9 core cycles, and 40 / 15.
mem=30/9:40/15
cycles() {
    bash bench/arm/count.sh "build-arm/bin/cycles.so,mem=$mem" arm-linux-gnueabi-nm build-arm/bin/orvalis-armbench "$@"
}
echo "report: modelling ARM cycles" >&2
cycles frames $frames >"$tmp/cyc_frames.txt"
cycles steps $frames >"$tmp/cyc_steps.txt"
cycles audio >"$tmp/cyc_audio.txt"
if ! diff <(grep '^check' "$tmp/arm_frames.txt") <(grep '^check' "$tmp/cyc_frames.txt") >&2; then
    echo "report: the cycle model's frames are not the counted ones" >&2
    exit 1
fi
d1="--D1=16384,64,32"
for n in 0 $frames; do
    echo "report: cache model, $n frames" >&2
    valgrind --tool=cachegrind --cache-sim=yes $d1 --cachegrind-out-file="$tmp/frames$n.cachegrind" \
        "$build/bin/orvalis-armbench" -q frames $n >/dev/null 2>&1
done
echo "report: cache model, steps" >&2
valgrind --tool=callgrind --cache-sim=yes $d1 --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$tmp/steps.cg" "$build/bin/orvalis-armbench" -q steps $frames >/dev/null 2>&1
arm-linux-gnueabi-g++ --version | head -1 >"$tmp/arm_versions.txt"
qemu-arm --version | head -1 >>"$tmp/arm_versions.txt"

python3 - "$tmp" "$out" "$frames" <<'EOF'
import json, os, platform, subprocess, sys, time
tmp, out, target_frames = sys.argv[1], sys.argv[2], int(sys.argv[3])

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
    ('video, added onto a picture (the frame adds it as the tunnel draws)', 'BM_show_video/0', 'video_add', 'show_video', 64000),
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
blit3_ns = benches['BM_blit_frame_scaled/3'][0]
L.append(f'| the blit enlarged 3x for a desktop window (`--scale 3`, 960 x 600 pixels; `BM_blit_frame_scaled/3`) '
         f'| {f(blit3_ns / 1e3, 0)} us, 1x: {f(benches["BM_blit_frame_scaled/1"][0] / 1e3, 0)} us | 1 ms: {goal(blit3_ns < 1e6)} |')
L.append(f'| mixer, mono pass, 4 voices | {f(mix4[0], 2)} instructions per voice-sample | |')
L.append(f'| start-up: every effect table | {f(tables_ns / 1e6, 2)} ms | |')
L.append(f'| start-up: loading the song (`mzx_get`) | {f(get_ns / 1e3, 0)} us | |')
L.append(f'| the live show\'s peak resident memory | {f(mem.get("VmHWM", 0) / 1024, 1)} MiB | |')
L.append('')
# On the target.
def arm_counts(name):
    """label -> list of counts, in order, from a count.sh run."""
    res = {}
    for l in open(os.path.join(tmp, name)):
        w = l.split()
        if len(w) == 2 and w[0] not in ('check', 'total'):
            res.setdefault(w[0], []).append(int(w[1]))
    return res

def mean(v):
    return sum(v) / len(v)

def cycle_counts(name):
    """label -> list of the cycle model's records, in order: instructions, D1 read misses, D1 write misses,
    I misses, cast-outs, then cycles, read-stall and write-stall cycles per memory setting."""
    res = {}
    for l in open(os.path.join(tmp, name)):
        w = l.split()
        if len(w) > 2 and w[0] not in ('check', 'total'):
            res.setdefault(w[0], []).append([int(x) for x in w[1:]])
    return res

mem_settings = [(30, 9), (40, 15)]
cyc_f = cycle_counts('cyc_frames.txt')['frame']
cyc_s = cycle_counts('cyc_steps.txt')
cyc_a = cycle_counts('cyc_audio.txt')
def cyc(rec, setting, what=0):
    return rec[5 + 3 * setting + what]

arm_f = arm_counts('arm_frames.txt')['frame']
arm_s = arm_counts('arm_steps.txt')
arm_a = arm_counts('arm_audio.txt')

def cachegrind_d1(name):
    ev = summ = None
    for l in open(os.path.join(tmp, name)):
        if l.startswith('events:'):
            ev = l.split()[1:]
        elif l.startswith('summary:'):
            summ = [int(x) for x in l.split()[1:]]
    d = dict(zip(ev, summ))
    return d['D1mr'], d['D1mw']

r0, w0 = cachegrind_d1('frames0.cachegrind')
rN, wN = cachegrind_d1(f'frames{target_frames}.cachegrind')
miss_r = (rN - r0) / target_frames
miss_w = (wN - w0) / target_frames
miss = miss_r + miss_w

# Inclusive D1 misses of each step, called by the driver's steps loop: the
# table's functions and the blit.
step_functions = {'tunnel_and_video': 'tunnel', 'text_frame': 'text', 'blur_frame': 'blur',
                  'post_effects': 'post', 'blit_frame': 'blit'}
step_miss = {}
ev = None
lines = open(os.path.join(tmp, 'steps.cg')).read().splitlines()
fn = cfn = None
for i, l in enumerate(lines):
    if l.startswith('events:'):
        ev = l.split()[1:]
    elif l.startswith('fn='):
        fn = l[3:]
    elif l.startswith('cfn='):
        cfn = l[4:].split('(')[0]
    elif l.startswith('calls=') and fn and 'run_steps' in fn and cfn in step_functions:
        step = step_functions[cfn]
        d = dict(zip(ev, [int(x) for x in lines[i + 1].split()[1:]]))
        step_miss[step] = step_miss.get(step, 0) + d.get('D1mr', 0) + d.get('D1mw', 0)

line_fill = 30          # core cycles per 32-byte line from SDRAM
audio_per_frame = 44100 * 40 // 1000
arm_mix4 = mean(arm_a['mix4']) / (4 * 1075)
arm_buffers = sorted(arm_a['mix_newhand'])
arm_newhand = mean(arm_buffers) / 2048
arm_newhand_median = arm_buffers[len(arm_buffers) // 2] / 2048
arm_newhand_worst = arm_buffers[-1] / 2048
arm_ticks = arm_a['pt_play']
frame_max, frame_mean, frame_min = max(arm_f), mean(arm_f), min(arm_f)
arm_audio = arm_newhand_worst * audio_per_frame
arm_cycles = frame_max + arm_audio + miss * line_fill
arm_versions = open(os.path.join(tmp, 'arm_versions.txt')).read().splitlines()

L.append('## On the target')
L.append('')
L.append('The show is made for an ARM920T-class core: ARMv4T, no FPU, 133 or 200 MHz, a 16 KB data cache '
         '(64-way, 32-byte lines), SDRAM behind it; a frame has 40 ms (25 frames a second). '
         f'ARM instructions are counted exactly, instruction by instruction: bench/arm/driver.cpp, built for '
         f'ARMv4T like the rest of the ARM build ({arm_versions[0]}, -O2, -march=armv4t -mtune=arm920t -marm '
         f'-mfloat-abi=soft, linked statically against the ARMv4T runtime of scripts/v4t_runtime.sh: musl and '
         f'GCC\'s helper routines), runs under {arm_versions[1]} on its ARMv4T core model (`-cpu ti925t`) '
         'with the counting plugin '
         'bench/arm/icount.c, which counts the guest instructions between the driver\'s marks; an instruction '
         'whose condition fails counts, as it takes its cycle on the core. '
         f'The frame is `bench/frame.cpp`\'s worst case (tunnel, video added, lettering, blur, feedback, blox, '
         f'dust, film strip, then the blit) at the {target_frames} ticks {1000} to {1000 + 2 * (target_frames - 1)}, '
         'two apart as the show draws them; each step is counted again on its own in the same frames, whose '
         'pictures are checked to be the pipeline\'s. Data-cache misses come from valgrind\'s model of that '
         'cache (`--D1=16384,64,32`, which allocates on writes too; the ARM920T does not, so write misses count '
         'high) over the host build of the same frames: cachegrind for the frame, callgrind\'s model for its '
         'split into steps.')
L.append('')
L.append('To count again: `scripts/arm.sh --build-only`, then `bench/arm/count.sh build-arm/bin/icount.so '
         f'arm-linux-gnueabi-nm build-arm/bin/orvalis-armbench frames {target_frames}` (or `steps {target_frames}`, '
         'or `audio`) prints each counted piece with its count; with `build-arm/bin/cycles.so,mem=30/9:40/15` in '
         'place of the counter it prints the cycle model\'s figures instead (instructions, D1 read misses, D1 write '
         'misses, I misses, cast-outs, then for each memory setting cycles, read-stall and write-stall cycles); '
         '`valgrind --tool=cachegrind --cache-sim=yes '
         f'--D1=16384,64,32 build/bin/orvalis-armbench -q frames {target_frames}`, less the same with 0 frames, '
         'gives the misses.')
L.append('')
L.append('| figure | measured | goal |')
L.append('|---|---|---|')
L.append(f'| worst-case frame, pipeline and blit: ARM instructions, most of the {target_frames} frames '
         f'| **{f(frame_max / 1e6, 2)} M** (mean {f(frame_mean / 1e6, 2)} M, least {f(frame_min / 1e6, 2)} M) '
         f'| 3.0 M: {goal(frame_max <= 3.0e6)} |')
L.append(f'| the same per pixel | {f(frame_max / 64000, 1)} (mean {f(frame_mean / 64000, 1)}) | |')
L.append(f'| D1 misses per frame, 16 KB model | **{f(miss / 1e3, 1)} K** ({f(miss_r / 1e3, 1)} K reads, '
         f'{f(miss_w / 1e3, 1)} K writes) | 40 K: {goal(miss <= 40e3)} |')
L.append(f'| mixer, 4 voices x 1075 samples, plain loop: ARM instructions per voice-sample | **{f(arm_mix4, 2)}** '
         f'| 7: {goal(arm_mix4 <= 7)} |')
L.append(f'| live audio path (`mix_newhand`, 2048-frame buffers, player ticks included), the whole song '
         f'({len(arm_buffers)} buffers): per output sample '
         f'| **{f(arm_newhand, 2)}** (median buffer {f(arm_newhand_median, 2)}, worst {f(arm_newhand_worst, 2)}) '
         f'| mean 26.1: {goal(arm_newhand <= 26.1)} |')
L.append(f'| one player tick (`pt_play`, {len(arm_ticks)} ticks of the song) | mean {f(mean(arm_ticks), 0)}, '
         f'most {f(max(arm_ticks), 0)} | |')
L.append(f'| live audio path, worst buffer: per output sample | **{f(arm_newhand_worst, 2)}** | 28: '
         f'{goal(arm_newhand_worst <= 28)} |')
worst_cyc = [max(cyc(r, k) for r in cyc_f) for k in range(len(mem_settings))]
for k, (fill, drain) in enumerate(mem_settings):
    L.append(f'| worst-case frame, core cycles (cycle model, line fill {fill} / write drain {drain}) '
             f'| **{f(worst_cyc[k] / 1e6, 2)} M** (mean {f(mean([cyc(r, k) for r in cyc_f]) / 1e6, 2)} M) '
             + (f'| 3.2 M: {goal(worst_cyc[k] <= 3.2e6)} |' if k == 0 else '| |'))
L.append('')
L.append('Per step of the frame, mean of the frames (instructions per pixel: of the 64000; D1 misses from '
         'callgrind\'s model):')
L.append('')
L.append('| step | ARM instructions per frame | per pixel | share of the frame | D1 misses per frame '
         '| cycles, 30 / 9 | cycles, 40 / 15 | D1 read misses, cycle model |')
L.append('|---|---:|---:|---:|---:|---:|---:|---:|')
order = ['tunnel', 'text', 'blur', 'post', 'blit']
labels = {'tunnel': 'tunnel, the video added as it draws', 'text': 'lettering',
          'blur': 'blur (vertical, and the copy back)',
          'post': 'feedback (zoom 250, no turn), blox (20-pixel blocks), dust and scratch, film strip: in bands',
          'blit': 'blit to the 16-bit screen'}
steps_total = sum(mean(arm_s[k]) for k in order)
for k in order:
    v = mean(arm_s[k])
    L.append(f'| {labels[k]} | {f(v, 0)} | {f(v / 64000, 2)} | {v / steps_total * 100:.1f} % '
             f'| {f(step_miss.get(k, 0) / target_frames, 0)} | {f(mean([cyc(r, 0) for r in cyc_s[k]]), 0)} '
             f'| {f(mean([cyc(r, 1) for r in cyc_s[k]]), 0)} | {f(mean([r[1] for r in cyc_s[k]]), 0)} |')
def steps_sum(fn):
    return sum(mean([fn(r) for r in cyc_s[k]]) for k in order)
L.append(f'| **all steps** | {f(steps_total, 0)} | {f(steps_total / 64000, 2)} | 100 % '
         f'| {f(sum(step_miss.values()) / target_frames, 0)} | {f(steps_sum(lambda r: cyc(r, 0)), 0)} '
         f'| {f(steps_sum(lambda r: cyc(r, 1)), 0)} | {f(steps_sum(lambda r: r[1]), 0)} |')
L.append('')
wf = max(cyc_f, key=lambda r: cyc(r, 0))
audio_cyc = [max(cyc(r, k) for r in cyc_a['mix_newhand']) / 2048 for k in range(len(mem_settings))]
L.append('Cycles per frame, from the cycle model bench/arm/cycles.c, a qemu plugin run on the same ARM build and '
         'frames: an ARM9TDMI pipeline (one cycle an instruction; a taken branch 2 more, a load into the pc 4 more; '
         'LDM and STM a cycle a register; MUL and MLA 2 to 4 cycles by the size of their Rs operand, long '
         'multiplies one more; a register loaded by LDR waited for one cycle by the next instruction, by a byte '
         'or halfword load two cycles by the next and one by the one after) with the ARM920T\'s caches: 16 KB '
         'of data and 16 KB of instructions, 8 sets (segments) of 64 ways of 32-byte lines each, round-robin '
         'replacement, the data cache write-back and allocating on reads only, a dirty line cast out on the bus '
         'after the fill that evicts it; a 4-entry write buffer of up to 4 words of one 16-byte block each, '
         'draining one entry at a time; a read miss waits for the bus, write buffer included, then stalls for '
         'the line fill. The two memory settings are the core cycles of a line fill and of one write-buffer '
         'entry\'s drain (each further word of an entry (fill - drain) / 7 more): 30 / 9 and 40 / 15. The plugin '
         'cannot read registers (qemu\'s plugin API of version 1), so a multiply\'s operand size comes from what '
         'last wrote the register (a byte or halfword load, a move or mask of an immediate) and counts as 32 '
         'bits otherwise; every register an instruction reads counts for the interlocks, the stored one of a '
         'store too. Page-table walks and the SDRAM\'s open rows are not modelled.')
L.append('')
L.append(f'| the worst frame of the {target_frames} | line fill 30 / drain 9 | line fill 40 / drain 15 |')
L.append('|---|---:|---:|')
L.append(f'| instructions | {f(wf[0] / 1e6, 2)} M | |')
L.append(f'| D1 read misses (line fills), write misses (to the write buffer), cast-outs | '
         f'{f(wf[1], 0)}, {f(wf[2], 0)}, {f(wf[4], 0)} | |')
L.append(f'| cycles stalled on reads (data and instruction fills, the bus) | {f(cyc(wf, 0, 1) / 1e6, 2)} M '
         f'| {f(cyc(wf, 1, 1) / 1e6, 2)} M |')
L.append(f'| cycles stalled on the full write buffer | {f(cyc(wf, 0, 2) / 1e6, 3)} M | {f(cyc(wf, 1, 2) / 1e6, 3)} M |')
L.append(f'| **cycles of the frame** (the worst at each setting) | **{f(worst_cyc[0] / 1e6, 2)} M** '
         f'| **{f(worst_cyc[1] / 1e6, 2)} M** |')
L.append(f'| of 40 ms at 133 MHz (5.32 M cycles) | {worst_cyc[0] / 5.32e6 * 100:.0f} % | {worst_cyc[1] / 5.32e6 * 100:.0f} % |')
L.append(f'| of 40 ms at 200 MHz (8.00 M cycles) | {worst_cyc[0] / 8e6 * 100:.0f} % | {worst_cyc[1] / 8e6 * 100:.0f} % |')
L.append(f'| the audio callback\'s share of 40 ms (1764 samples of the worst buffer, {f(audio_cyc[0], 1)} and '
         f'{f(audio_cyc[1], 1)} cycles a sample) | {f(audio_cyc[0] * audio_per_frame / 1e6, 2)} M '
         f'| {f(audio_cyc[1] * audio_per_frame / 1e6, 2)} M |')
L.append('')
L.append(f'For comparison, the estimate of one cycle an instruction plus {line_fill} cycles for each of '
         f'cachegrind\'s D1 misses (which allocates on writes too) and the audio share at one cycle an '
         f'instruction: {f(arm_cycles / 1e6, 2)} M cycles.')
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
