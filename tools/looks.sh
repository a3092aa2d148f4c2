#!/usr/bin/env bash
# The strip of looks at the top of the README: Glimmark's defaults, Person + Studio 3D, the motion
# reveal and two debris materials, one frame each of the built-in clip, rendered with the host
# clock (FX_DEMO_CLOCK) so they come out the same every time. `./run demo` renders them into
# out/demo/looks/; `tools/looks.sh --out docs/img` remakes the README's pictures.
#
#   tools/looks.sh [--out DIR] [--size WxH] [--frame N] [--plugin P]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
HOST=$BUILD/tools/ffgl-host
PLUGIN=$BUILD/plugin/Glimmark.so
OUT=$ROOT/out/demo/looks
size=320x180
frame=40

while [ $# -gt 0 ]; do
    case "$1" in
    --out) OUT=${2:?--out needs a folder}; shift ;;
    --size) size=${2:?--size needs WxH}; shift ;;
    --frame) frame=${2:?--frame needs a number}; shift ;;
    --plugin) PLUGIN=${2:?--plugin needs a path}; shift ;;
    *) echo "looks: unknown option $1 (use --out DIR, --size WxH, --frame N, --plugin P)" >&2; exit 2 ;;
    esac
    shift
done
for f in "$HOST" "$PLUGIN"; do
    [ -e "$f" ] || { echo "looks: $f is missing; build first (./run demo builds it)" >&2; exit 1; }
done
export EGL_PLATFORM=${EGL_PLATFORM:-surfaceless}
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
export GALLIUM_DRIVER=${GALLIUM_DRIVER:-llvmpipe}
export FX_DEMO_CLOCK=1

# name | ffgl-host --set arguments
looks=(
    "defaults|"
    "person-studio-3d|--set Scope=Person --set Studio_3D=1"
    "motion-reveal|--set Motion_Mode=Motion"
    "debris-gas-fire|--set Scope=Person --set Debris=1 --set Material=Gas Fire"
    "debris-sparks|--set Scope=Person --set Debris=1 --set Material=Sparks"
)
mkdir -p "$OUT"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for entry in "${looks[@]}"; do
    name=${entry%%|*}
    args=()
    rest=${entry#*|}
    # "--set A=B --set C=D E" -> one argument per setting (values may hold spaces)
    while [ -n "$rest" ]; do
        rest=${rest#--set }
        setting=${rest%% --set *}
        args+=(--set "$setting")
        [ "$setting" = "$rest" ] && rest="" || rest=${rest#"$setting"}
        rest=${rest# }
    done
    "$HOST" render "$PLUGIN" --size "$size" --frames $((frame + 1)) "${args[@]}" --no-mp4 --quiet \
        --out "$tmp/$name"
    cp "$tmp/$name/$(printf 'frame_%04d.png' "$frame")" "$OUT/look-$name.png"
    echo "looks: $OUT/look-$name.png"
done
