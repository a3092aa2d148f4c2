#!/usr/bin/env bash
# Real pointer input (xdotool, through the X server's test extension) on the live host's panel:
# press on Glimmark's Hue slider near its left end and drag; the plugin then reports a new Hue
# (code 9), which the script waits for before saving the values and quitting.
# Arguments: plugin path, build dir, source dir.
set -uo pipefail
plugin=$1
build=$2
host=$build/tools/ffgl-host
source "$3/tests/live/xvfb.bash"
command -v xdotool >/dev/null || { echo "no xdotool (apt-get install xdotool)" >&2; exit 1; }
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_xvfb; rm -rf "$tmp"' EXIT
start_xvfb

cat > "$tmp/script.txt" <<SCRIPT
0.5  layout $tmp/layout.txt
0.5  wait-change Hue 120
0.5  save-preset $tmp/after.json
0.5  quit
SCRIPT
"$host" live "$plugin" --size 320x180 --script "$tmp/script.txt" > "$tmp/live.out" 2>&1 &
pid=$!
for _ in $(seq 1200); do
    [ -s "$tmp/layout.txt" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$tmp/layout.txt" ] || { echo "FAIL: no layout from the live host: $(cat "$tmp/live.out")" >&2; exit 1; }
read -r _ x y w h < <(grep '^Hue ' "$tmp/layout.txt")
win=$(xdotool search --name "ffgl-host live" | head -n 1)
[ -n "$win" ] || { echo "FAIL: no live window found" >&2; exit 1; }
# Slow steps: each must reach the panel in a frame of its own even on a loaded machine.
cy=$((y + h / 2))
xdotool mousemove --window "$win" $((x + w / 10)) $cy
sleep 0.5
xdotool mousedown 1
sleep 0.5
xdotool mousemove --window "$win" $((x + w / 5)) $cy
sleep 0.5
xdotool mouseup 1

rc=0
for _ in $(seq 1200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
wait "$pid" || rc=$?
pid=
[ $rc -eq 0 ] || { echo "FAIL: live exited $rc: $(cat "$tmp/live.out")" >&2; exit 1; }
hue=$(sed -n 's/^ *"Hue": \([0-9.e-]*\),*$/\1/p' "$tmp/after.json")
if awk -v h="$hue" 'BEGIN { exit !(h > 0.02 && h < 0.35) }'; then
    echo "ok  dragging the Hue slider set Hue to $hue in the plugin (default 0.5)"
else
    echo "FAIL: Hue after the drag is '$hue' (expected 0.02..0.35): $(cat "$tmp/live.out")" >&2
    exit 1
fi
