#!/usr/bin/env bash
# `ffgl-host live` with the minimal test plugin (only the codes a plugin cannot leave out; no
# range, display text or groups) under Xvfb: the window opens, the output area matches `render`,
# and bad input gets one clear line and a non-zero exit, never a crash: a missing plugin, a
# missing camera, a script with an unknown action, a preset that is not JSON, a plugin that
# fails to instantiate.
# Arguments: plugin path (unused), build dir, source dir.
set -uo pipefail
build=$2
host=$build/tools/ffgl-host
plugin=$build/tests/plugins/MinimalEffect.so
source "$3/tests/live/xvfb.bash"
tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
start_xvfb

mkdir -p "$tmp/live" "$tmp/render"
cat > "$tmp/script.txt" <<SCRIPT
# two frames, then the second one's output area
0.05  screenshot-output $tmp/live/frame_0001.png
0.05  screenshot $tmp/window.png
0.05  quit
SCRIPT
if "$host" live "$plugin" --size 96x54 --fps 20 --set Mix=0.5 --script "$tmp/script.txt" \
        > "$tmp/live.out" 2> "$tmp/live.err"; then
    [ -s "$tmp/window.png" ] || fail "no window screenshot"
    echo "ok  the minimal plugin's window opened: $(tr '\n' ';' < "$tmp/live.out")"
else
    fail "live failed: $(cat "$tmp/live.err" "$tmp/live.out")"
fi
if "$host" render "$plugin" --size 96x54 --fps 20 --frames 2 --set Mix=0.5 --no-mp4 --quiet \
        --out "$tmp/all" 2> /dev/null; then
    cp "$tmp/all/frame_0001.png" "$tmp/render/"
    "$host" compare "$tmp/live" "$tmp/render" > "$tmp/compare.out" ||
        fail "window output differs from render: $(cat "$tmp/compare.out")"
else
    fail "render of the minimal plugin failed"
fi

# A plugin that leaves its program bound: the show goes on, a warning names the change (on the
# terminal once; on the panel with the count).
if FX_TEST_KEEP_PROGRAM=1 "$host" live "$plugin" --size 96x54 --fps 20 --script "$tmp/script.txt" \
        > /dev/null 2> "$tmp/k.err"; then
    grep -q "warning: the plugin changed host GL state (.*process OpenGL (17): program: " \
        "$tmp/k.err" && echo "ok  state change reported: $(grep 'host GL state' "$tmp/k.err")" ||
        fail "no warning about the plugin's state change: $(cat "$tmp/k.err")"
else
    fail "live stopped on a plugin that changes host state: $(cat "$tmp/k.err")"
fi

# expect_error NAME PATTERN ARGS...: exit 1, one stderr line matching PATTERN, no core dump
expect_error() {
    local name=$1 pattern=$2; shift 2
    local rc=0
    "$host" live "$@" > "$tmp/e.out" 2> "$tmp/e.err" || rc=$?
    if [ $rc -ne 1 ]; then
        fail "$name: exit $rc, expected 1 ($(cat "$tmp/e.err"))"
    elif [ "$(wc -l < "$tmp/e.err")" -ne 1 ] || ! grep -q -- "$pattern" "$tmp/e.err"; then
        fail "$name: expected one line matching '$pattern', got: $(cat "$tmp/e.err")"
    else
        echo "ok  $name: $(cat "$tmp/e.err")"
    fi
}
echo '1 jump' > "$tmp/bad-script.txt"
echo '{"parameters": {"Mix": }' > "$tmp/bad.json"
expect_error "missing plugin" "ffgl-host: $tmp/none.so: no such file" "$tmp/none.so"
expect_error "missing camera" "ffgl-host: no camera at /dev/video99" "$plugin" -i /dev/video99
expect_error "unknown script action" "line 1: unknown action 'jump'" "$plugin" \
    --script "$tmp/bad-script.txt"
expect_error "broken preset" "preset $tmp/bad.json: line 1: expected a number" "$plugin" \
    --preset "$tmp/bad.json"
expect_error "bad --set" "no parameter named 'Hue'" "$plugin" --set Hue=1

# A plugin whose instance cannot be made (its effect does not compile): the driver's log, then
# one line saying so, exit 1.
rc=0
"$host" live "$build/tests/plugins/BrokenStateProbe.so" --size 64x36 --script "$tmp/script.txt" \
    > /dev/null 2> "$tmp/b.err" || rc=$?
if [ $rc -eq 1 ] && tail -n 1 "$tmp/b.err" | grep -q "BrokenStateProbe.so: cannot instantiate: "; then
    echo "ok  plugin that fails to instantiate: $(tail -n 1 "$tmp/b.err")"
else
    fail "plugin that fails to instantiate: exit $rc, $(tail -n 1 "$tmp/b.err")"
fi

[ $failures -eq 0 ] || exit 1
echo "live with the minimal plugin: all checks passed"
