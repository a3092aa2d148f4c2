#!/usr/bin/env bash
# Targets read before they are written: every demo run through the poison build (GlimmarkPoison,
# whose new targets start as NaN in float formats and opaque magenta in 8-bit ones, as a GPU may
# hand back any memory) must give the shipped plugin's frames exactly, frame for frame.
# Arguments: plugin path, build dir, source dir. FX_POISON_SIZE and FX_POISON_FRAMES change the
# run size (default 320x180) and length (default 24, the demo's).
set -uo pipefail
plugin=$1
build=$2
source=$3
poison=$build/poison-plugin/GlimmarkPoison.so
host=$build/tools/ffgl-host
for f in "$host" "$plugin" "$poison"; do
    [ -e "$f" ] || { echo "no $f" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export FX_DEMO_CLOCK=1 BUILD_DIR=$build
size=${FX_POISON_SIZE:-320x180}
frames=${FX_POISON_FRAMES:-24}
for p in "$plugin" "$poison"; do
    name=$(basename "$p" .so)
    if ! "$source/tools/demo.sh" --strict --size "$size" --frames "$frames" --plugin "$p" \
        --out "$tmp/$name" >"$tmp/$name.log" 2>&1; then
        tail -n 20 "$tmp/$name.log"
        echo "FAIL: the demo through $name failed" >&2
        exit 1
    fi
done
failures=0
runs=0
for dir in "$tmp"/Glimmark/*/; do
    run=$(basename "$dir")
    if [ "$run" = looks ]; then
        # The README's strip: one picture per look, not a run of frames; the same bytes too.
        for pic in "$dir"*.png; do
            cmp -s "$pic" "$tmp/GlimmarkPoison/looks/$(basename "$pic")" || {
                echo "FAIL: the look $(basename "$pic") differs in the poison build" >&2
                failures=$((failures + 1))
            }
        done
        continue
    fi
    runs=$((runs + 1))
    n=$(ls "$dir" | grep -c '^frame_.*\.png$')
    for frame in "$dir"frame_*.png; do
        if ! cmp -s "$frame" "$tmp/GlimmarkPoison/$run/$(basename "$frame")"; then
            echo "FAIL: $run from $(basename "$frame") on, the poison build differs:" \
                "$("$host" compare "$tmp/GlimmarkPoison/$run" "$dir" | sed 's#.*frames  ##')" >&2
            failures=$((failures + 1))
            break
        fi
    done
    [ "$n" -eq "$frames" ] || { echo "FAIL: $run has $n frames" >&2; failures=$((failures + 1)); }
done
[ $runs -ge 13 ] || { echo "FAIL: only $runs demo runs" >&2; failures=$((failures + 1)); }
echo "poison: $runs demo runs at $size, $frames frames each: $failures differing"
[ $failures -eq 0 ]
