#!/usr/bin/env bash
# ffgl-host compare, the judge of tools/paths.sh: the shipped plugin and the reference build give
# frames within the viewer's tolerance; a changed threshold is outside it, with a verdict line
# naming the failed rules, frame, pixel and channel; a frame missing from the reference folder and
# a folder without frames are refused, each with one clear line.
# Arguments: plugin path, build dir, source dir (unused).
set -uo pipefail
plugin=$1
build=$2
host=$build/tools/ffgl-host
reference=$build/tests/plugins/ReferenceGlimmark.so
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for f in "$host" "$plugin" "$reference"; do
    [ -e "$f" ] || { echo "no $f" >&2; exit 1; }
done
export FX_DEMO_CLOCK=1
render() { # plugin out [--set ...]
    local p=$1 o=$2; shift 2
    "$host" render "$p" --size 64x36 --frames 3 --out "$o" --no-mp4 --quiet "$@" >/dev/null 2>&1 ||
        fail "render $o"
}
render "$plugin" "$tmp/fast" --set Studio_3D=1 --set Scope=1
render "$reference" "$tmp/ref" --set Studio_3D=1 --set Scope=1
render "$plugin" "$tmp/other" --set Studio_3D=1 --set Scope=1 --set Threshold=0.2

"$host" compare "$tmp/fast" "$tmp/ref" > "$tmp/ok.out" || fail "reference path judged outside: $(cat "$tmp/ok.out")"
grep -Eq "3 frames  within  (identical|lowest within 1/255 )" "$tmp/ok.out" || fail "verdict line: $(cat "$tmp/ok.out")"
if "$host" compare "$tmp/fast" "$tmp/other" > "$tmp/bad.out"; then fail "a changed threshold passed"; fi
grep -q "3 frames  OUTSIDE; 1 failed: .* of channel [RGBA] within 1/255 in frame [0-9]" "$tmp/bad.out" ||
    fail "verdict line: $(cat "$tmp/bad.out")"
grep -q "; 3 failed: [0-9]* pixel channels moved more than one pixel, worst frame [0-9]* pixel ([0-9]*, [0-9]*) [RGBA] " "$tmp/bad.out" ||
    fail "verdict line: $(cat "$tmp/bad.out")"
rm "$tmp/ref/frame_0001.png"
if "$host" compare "$tmp/fast" "$tmp/ref" 2> "$tmp/missing.err"; then fail "a missing frame passed"; fi
grep -q "^ffgl-host: frame_0001.png: " "$tmp/missing.err" || fail "missing frame: $(cat "$tmp/missing.err")"
mkdir "$tmp/empty"
if "$host" compare "$tmp/empty" "$tmp/ref" 2> "$tmp/empty.err"; then fail "an empty folder passed"; fi
grep -q "^ffgl-host: no PNG frames in " "$tmp/empty.err" || fail "empty folder: $(cat "$tmp/empty.err")"
[ $failures -eq 0 ] && echo "paths compare: ok"
exit $((failures > 0))
