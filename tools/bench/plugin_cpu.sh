#!/usr/bin/env bash
# The plugin's own CPU work per frame, driver excluded: callgrind counts the instructions of every
# frame call (code 17) on the host's thread, one dump per frame; callgrind_own.py keeps what runs
# in the plugin and the C/C++ runtime it calls, and drops the GL driver behind every GL call.
#   tools/bench/plugin_cpu.sh HOST PLUGIN [FRAMES]
set -euo pipefail
HOST=${1:?host}
PLUGIN=${2:?plugin}
FRAMES=${3:-16}
HERE=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() { # name, render options...
    local name=$1; shift
    valgrind --tool=callgrind --separate-threads=yes \
        --toggle-collect='*ProcessOpenGL(FFMixed*' --dump-after='*ProcessOpenGL(FFMixed*' \
        --callgrind-out-file="$tmp/$name.out" \
        "$HOST" render "$PLUGIN" --size 320x180 --frames "$FRAMES" --quiet "$@" \
        >"$tmp/$name.log" 2>&1 || { cat "$tmp/$name.log" >&2; return 1; }
    python3 "$HERE/callgrind_own.py" --label "$name" --object "$(basename "$PLUGIN")" \
        --skip 4 "$tmp/$name".out.*-01
}

echo "plugin CPU per frame (callgrind, host thread, GL driver excluded; $FRAMES frames, first 4 skipped)"
run defaults
run all --set Scope=Person --set Studio_3D=1 --set Motion_Mode=Motion --set Material=Fragment \
    --set Debris=1
