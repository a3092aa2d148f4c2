#!/usr/bin/env bash
# The bench: frame costs of build/plugin/Glimmark.so per output size and scenario against the
# host's copy and threshold baselines (ffgl-host bench), per-section costs from the bench build
# build/bench-plugin/GlimmarkBench.so (the only one that reads FX_BENCH_SECTIONS), a plot of frame
# time against output size, and the plugin's own CPU instructions per frame from callgrind.
# Writes out/bench/:
#   table.txt  the terminal table      bench.json  every figure      plot.dat / frame_time.png
#   cpu.txt    plugin CPU per frame (driver excluded)
#   live.txt / live.json  knob turns during the clip: the worst frame after each change
#   live-warm.txt / .json the same with the shader cache warm
#
#   tools/bench.sh [--quick] [--no-cpu] [extra ffgl-host bench options...]
#     --quick   720p and 1080p only, fewer frames (a smoke run)
#     --no-cpu  skip the callgrind measurement
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
HOST=$BUILD/tools/ffgl-host
PLUGIN=$BUILD/plugin/Glimmark.so
SECTIONS_PLUGIN=$BUILD/bench-plugin/GlimmarkBench.so
OUT=${BENCH_OUT:-$ROOT/out/bench}

export EGL_PLATFORM=${EGL_PLATFORM:-surfaceless}
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
export GALLIUM_DRIVER=${GALLIUM_DRIVER:-llvmpipe}

quick=0
cpu=1
extra=()
for a in "$@"; do
    case "$a" in
    --quick) quick=1 ;;
    --no-cpu) cpu=0 ;;
    *) extra+=("$a") ;;
    esac
done

for f in "$HOST" "$PLUGIN" "$SECTIONS_PLUGIN"; do
    [ -e "$f" ] || { echo "bench: $f is missing; build first (./run bench builds it)" >&2; exit 1; }
done
mkdir -p "$OUT"

args=(--sections-plugin "$SECTIONS_PLUGIN" --json "$OUT/bench.json" --plot-data "$OUT/plot.dat")
if [ $quick -eq 1 ]; then
    args+=(--sizes 1280x720,1920x1080 --frames 6 --warmup 4 --section-frames 2)
fi
start=$(date +%s)
"$HOST" bench "$PLUGIN" "${args[@]}" "${extra[@]}" | tee "$OUT/table.txt"
echo "bench: $(( $(date +%s) - start )) s" >&2

# Live changes: knob turns during the clip with the shader cache off. A run of its own: the cache
# switch holds for the whole process.
live_sizes=1280x720,1920x1080
[ $quick -eq 0 ] || live_sizes=1280x720
"$HOST" bench "$PLUGIN" --scenario live --sizes "$live_sizes" --live-json "$OUT/live.json" |
    tee "$OUT/live.txt"
# And with the cache on, as for a host that has run the plugin before: a first run fills it.
"$HOST" bench "$PLUGIN" --scenario live --sizes 1280x720 --live-cache on --quiet >/dev/null
"$HOST" bench "$PLUGIN" --scenario live --sizes 1280x720 --live-cache on \
    --live-json "$OUT/live-warm.json" | tee "$OUT/live-warm.txt"

if command -v gnuplot >/dev/null 2>&1; then
    cols=$(head -1 "$OUT/plot.dat" | wc -w) # "#" megapixels size copy threshold scenarios...
    plots="'$OUT/plot.dat' using 1:3 with linespoints dashtype 2 title 'copy (baseline)'"
    plots+=", '' using 1:4 with linespoints dashtype 3 title 'threshold (baseline)'"
    for ((c = 5; c < cols; c++)); do
        name=$(head -1 "$OUT/plot.dat" | awk -v k=$((c + 1)) '{print $k}')
        plots+=", '' using 1:$c with linespoints linewidth 2 title '$name'"
    done
    gnuplot <<GP
set terminal pngcairo size 960,600 noenhanced
set output '$OUT/frame_time.png'
set title 'Glimmark frame time against output size (median, llvmpipe)'
set xlabel 'output size (megapixels)'
set ylabel 'frame time (ms)'
set logscale xy
set grid
set key top left
set xtics ('720p' 0.9216, '1080p' 2.0736, '4K' 8.2944, '8K' 33.1776)
plot $plots
GP
    echo "bench: plot in $OUT/frame_time.png" >&2
else
    echo "bench: gnuplot not installed; no plot (./run bench installs gnuplot-nox)" >&2
fi

if [ $cpu -eq 1 ]; then
    if command -v valgrind >/dev/null 2>&1; then
        "$ROOT/tools/bench/plugin_cpu.sh" "$HOST" "$PLUGIN" | tee "$OUT/cpu.txt"
    else
        echo "bench: valgrind not installed; no CPU measurement" >&2
    fi
fi
