#!/usr/bin/env bash
# The plugin's own CPU work per frame, driver excluded. Mesa's no-op driver (GALLIUM_NOOP) keeps
# every GL call but draws nothing, so a frame is the plugin plus the GL front end: its wall time is
# an upper bound. Under it, callgrind counts the instructions inside the frame calls (code 17) on
# the host's thread for a short and a longer run; callgrind_own.py keeps what runs in the plugin
# and the C/C++ runtime it calls, drops the GL library behind every GL call, and divides the
# difference of the two runs by the extra frames, so set-up and warm-up cancel out. The short run
# is longer than the frames a changed combination of switches waits before its main program is
# compiled, so that compile falls in both runs too.
#   tools/bench/plugin_cpu.sh HOST PLUGIN [FRAMES]
set -euo pipefail
HOST=${1:?host}
PLUGIN=${2:?plugin}
FRAMES=${3:-24}
HERE=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

export GALLIUM_NOOP=1
grind() { # output, frames, render options...
    local out=$1 frames=$2; shift 2
    valgrind --tool=callgrind --separate-threads=yes \
        --toggle-collect='*ProcessOpenGL(FFMixed*' --callgrind-out-file="$out" \
        "$HOST" render "$PLUGIN" --size 320x180 --frames "$frames" --quiet "$@" \
        >"$out.log" 2>&1 || { cat "$out.log" >&2; return 1; }
}
run() { # name, render options...
    local name=$1; shift
    "$HOST" render "$PLUGIN" --size 320x180 --frames 64 "$@" | grep '^timing' |
        sed "s/^timing:/  $name, native, plugin + GL front end:/"
    grind "$tmp/$name-short.out" 16 "$@"
    grind "$tmp/$name-long.out" $((16 + FRAMES)) "$@"
    python3 "$HERE/callgrind_own.py" --label "$name" --object "$(basename "$PLUGIN")" \
        --frames "$FRAMES" "$tmp/$name-short.out-01" "$tmp/$name-long.out-01"
}

echo "plugin CPU per frame, Mesa's no-op driver (GALLIUM_NOOP): nothing is drawn, every GL call is made"
run defaults
run all --set Scope=Person --set Studio_3D=1 --set Motion_Mode=Motion --set Material=Fragment \
    --set Debris=1
