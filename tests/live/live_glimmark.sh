#!/usr/bin/env bash
# `ffgl-host live` with Glimmark under Xvfb: a script loads a preset (one name the plugin lacks:
# listed, the rest applied), sets a parameter, takes screenshots; the output area of the window
# matches `render` of the same values within the viewer's tolerance (`ffgl-host compare`), and
# `render --preset` reads the file the live host saved.
# Arguments: plugin path, build dir, source dir.
set -uo pipefail
plugin=$1
build=$2
host=$build/tools/ffgl-host
source "$3/tests/live/xvfb.bash"
tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
start_xvfb
export FX_DEMO_CLOCK=1 # the effect follows the host clock, so live and render agree frame by frame

cat > "$tmp/look.json" <<'JSON'
{
  "plugin": "Quarni Glimmark",
  "parameters": { "Scope": "Person", "Studio_3D": 1, "Hue": 0.2, "Sparkle": 3 }
}
JSON
mkdir -p "$tmp/live" "$tmp/render"
cat > "$tmp/script.txt" <<SCRIPT
0    preset $tmp/look.json
0    set Dark 0.2
1.0  screenshot $tmp/window.png
1.0  screenshot-output $tmp/live/frame_0024.png
1.0  save-preset $tmp/saved.json
1.0  quit
SCRIPT
if "$host" live "$plugin" --size 320x180 --script "$tmp/script.txt" > "$tmp/live.out" 2> "$tmp/live.err"; then
    grep -q "unknown parameter(s): Sparkle" "$tmp/live.out" || fail "unknown name not listed: $(cat "$tmp/live.out")"
    grep -q "applied 3 of 4 values" "$tmp/live.out" || fail "preset summary: $(cat "$tmp/live.out")"
    [ -s "$tmp/window.png" ] || fail "no window screenshot"
    grep -q '"Dark": 0.2,' "$tmp/saved.json" || fail "saved preset lacks Dark 0.2: $(cat "$tmp/saved.json")"
    grep -q '"Scope": "Person",' "$tmp/saved.json" || fail "saved preset lacks Scope Person"
    echo "ok  live ran the script: $(tr '\n' ';' < "$tmp/live.out")"
else
    fail "live failed: $(cat "$tmp/live.err" "$tmp/live.out")"
fi

# The same frame offline, from the preset the live host saved.
if "$host" render "$plugin" --size 320x180 --frames 25 --preset "$tmp/saved.json" --no-mp4 \
        --quiet --out "$tmp/all" 2> "$tmp/render.err"; then
    [ -s "$tmp/render.err" ] && fail "render --preset warned: $(cat "$tmp/render.err")"
    cp "$tmp/all/frame_0024.png" "$tmp/render/"
    if "$host" compare "$tmp/live" "$tmp/render" > "$tmp/compare.out"; then
        echo "ok  window output matches render: $(cat "$tmp/compare.out")"
    else
        fail "window output differs from render: $(cat "$tmp/compare.out")"
    fi
else
    fail "render --preset failed: $(cat "$tmp/render.err")"
fi

# render --preset with a name the plugin lacks: one warning line naming it, the rest applied;
# --strict refuses it.
if "$host" render "$plugin" --size 32x18 --frames 1 --preset "$tmp/look.json" --no-mp4 --quiet \
        2> "$tmp/r2.err"; then
    grep -q "warning: preset .*unknown parameter(s): Sparkle" "$tmp/r2.err" ||
        fail "render --preset did not list the unknown name: $(cat "$tmp/r2.err")"
else
    fail "render --preset with an unknown name failed: $(cat "$tmp/r2.err")"
fi
"$host" render "$plugin" --size 32x18 --frames 1 --preset "$tmp/look.json" --strict --no-mp4 \
    --quiet 2> /dev/null && fail "render --strict accepted an unknown preset name"

[ $failures -eq 0 ] || exit 1
echo "live with Glimmark: all checks passed"
