#!/usr/bin/env bash
# The faster paths against their reference paths at full size: renders every demo run through the
# shipped plugin and through the reference build (ReferenceGlimmark, a test plugin drawn through
# every reference path), then judges each run's frames with `ffgl-host compare` (the viewer's
# tolerance, tools/host/Tolerance.h). Runs with debris are rendered and compared for the record
# but not judged: a rounding change may flip a spawn, so there the fields are judged in tests/gl
# with the count of pieces alive, and the contact sheets go side by side.
#   tools/paths.sh [--real] [--frames N] [--size WxH]     (after a build with the tests)
# Writes out/paths/fast/, out/paths/reference/ and out/paths/report.txt. Exit 1 when a run
# without debris is outside the tolerance.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
HOST=$BUILD/tools/ffgl-host
REFERENCE=$BUILD/tests/plugins/ReferenceGlimmark.so
OUT=$ROOT/out/paths
[ -e "$REFERENCE" ] || { echo "paths: $REFERENCE is missing; build the tests first" >&2; exit 1; }

export FX_DEMO_CLOCK=1 # the looks follow the host's clock, so both renders see the same time
mkdir -p "$OUT"
"$ROOT/tools/demo.sh" "$@" --out "$OUT/fast"
"$ROOT/tools/demo.sh" "$@" --plugin "$REFERENCE" --out "$OUT/reference"

status=0
: > "$OUT/report.txt"
for dir in "$OUT"/fast/*/; do
    run=$(basename "$dir")
    if [ "$run" = looks ]; then
        # The README's strip: one still per look, each compared as a run of one frame.
        for still in "$dir"look-*.png; do
            [ -e "$still" ] || continue
            look=$(basename "$still" .png)
            pair=$OUT/looks-compare/$look
            mkdir -p "$pair/fast" "$pair/reference"
            cp "$still" "$pair/fast/frame_0000.png"
            cp "$OUT/reference/looks/$look.png" "$pair/reference/frame_0000.png" || status=1
            line=$("$HOST" compare "$pair/fast" "$pair/reference") || status=1
            echo "looks/$look: ${line#"$pair/"}" | tee -a "$OUT/report.txt"
        done
        continue
    fi
    verdict=0
    line=$("$HOST" compare "$OUT/fast/$run" "$OUT/reference/$run") || verdict=$?
    case "$run" in
    *debris*) line="$line  (debris: not judged)" ;;
    *) [ $verdict -eq 0 ] || status=1 ;;
    esac
    echo "$line" | sed "s#$OUT/fast/##" | tee -a "$OUT/report.txt"
done
exit $status
