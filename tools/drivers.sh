#!/usr/bin/env bash
# The second driver: Mesa's zink on lavapipe (OpenGL over Vulkan, Debian's mesa-vulkan-drivers).
#   1. The host-driven GL tests below run again under zink, each in its own process, with Mesa's
#      shader cache off so every compile log is heard: no GL error, no change of the host's GL
#      state, no leak, no driver message of type error, undefined or deprecated behaviour or
#      portability, or of high severity (the test host fails those; performance notes go to
#      out/drivers/performance.txt).
#   2. Every demo run is rendered on llvmpipe and on zink (--strict: the same checks per call)
#      through PieceCountGlimmark, the shipped effect that also logs its pieces alive per frame,
#      and the two compared with `ffgl-host compare`. Runs with debris are judged the same in
#      kind instead: pieces alive per frame within 5 % (at least one piece) of llvmpipe's.
#      The README's looks are compared still by still.
#      Every other run and the looks' stills must be within the tolerance.
#   tools/drivers.sh [--frames N] [--size WxH]          (after a build with the tests)
# Writes out/drivers/. Exit 1 on any failure.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
HOST=$BUILD/tools/ffgl-host
TESTS=$BUILD/tests/gl_tests
COUNTING=$BUILD/tests/plugins/PieceCountGlimmark.so
OUT=$ROOT/out/drivers
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
frames=24
size=320x180
while [ $# -gt 0 ]; do
    case "$1" in
    --frames) frames=${2:?--frames needs a number}; shift ;;
    --size) size=${2:?--size needs WxH}; shift ;;
    *) echo "drivers: unknown option $1 (use --frames N, --size WxH)" >&2; exit 2 ;;
    esac
    shift
done
for f in "$HOST" "$TESTS" "$COUNTING"; do
    [ -e "$f" ] || { echo "drivers: $f is missing; build the tests first" >&2; exit 1; }
done

# The host-driven GL tests of the second pass, chosen to fit about seven minutes on two cores:
# host self-checks, the state and leak matrix, host samplers, services, the studio look, motion
# reveal, and the tiled main and physics passes against one quad (their positions come from the
# window, which each driver rasterises in its own way; the clear tiles' with the host's textures),
# the mask blurs culled by depth against unculled, and the scaled frame's blit in tiles against one
# quad. (Bad input, shared instances and tall outputs stay on llvmpipe alone.)
PART='HostSelfTest.*:HostFixture.*:ReliabilityMatrix.*:HostSamplers.*:Services.*:EchoRing.*'
PART+=':MotionReveal.*:Studio3D.*:MainTiles*:*/MainTiles.*:*/MainTilesClear.*:*/PhysicsTiles.*:*/StabTiles.*'
PART+=':*/MaskBlurTiles.*:*BlitTiles.*'
PART+=':*/DebrisCanvasCopy.*:*/TilePoints.*:*/MainTilesLeftOut.*'

export EGL_PLATFORM=surfaceless LIBGL_ALWAYS_SOFTWARE=1 FX_DEMO_CLOCK=1
rm -rf "$OUT"
mkdir -p "$OUT"
# Zink's Vulkan loader asks for a runtime folder; a private one keeps it quiet.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    export XDG_RUNTIME_DIR=$OUT/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
started=$(date +%s)
status=0

# ---- 1. the GL tests under zink
zink() { GALLIUM_DRIVER=zink MESA_SHADER_CACHE_DISABLE=true FX_GL_PERF_REPORT=$OUT/performance.txt "$@"; }
renderer=$(zink "$TESTS" --gtest_filter=HostSelfTest.ContextIsGL41Core | sed -n 's/^renderer: //p')
echo "drivers: zink context: ${renderer:-none}"
case "$renderer" in
*zink*) ;;
*) echo "drivers: GALLIUM_DRIVER=zink did not give a zink context" >&2; exit 1 ;;
esac
"$TESTS" --gtest_list_tests --gtest_filter="$PART" |
    awk '/^[^ ]/ {suite = $1} /^  / {print suite $1}' >"$OUT/tests.txt"
export -f zink
export TESTS OUT
# Each test in its own process, as ctest runs them.
# Parameterised tests have a "/" in their names; their logs take "_" there.
if ! xargs -P "$JOBS" -I{} bash -c \
    'zink "$TESTS" --gtest_filter="$1" >"$OUT/test-${1//\//_}.log" 2>&1 && echo "ok    $1" ||
        echo "FAIL  $1"' _ {} \
    <"$OUT/tests.txt" | tee "$OUT/tests-result.txt" | grep -v '^ok' ; then :; fi
if grep -q '^FAIL' "$OUT/tests-result.txt"; then
    status=1
    for t in $(sed -n 's/^FAIL  //p' "$OUT/tests-result.txt"); do
        echo "---- $t (zink)"; grep -E 'Failure|Violation|GL debug|Expected|Which is' "$OUT/test-${t//\//_}.log" | head -20
    done
fi
tested=$(date +%s)
echo "drivers: $(wc -l <"$OUT/tests.txt") GL tests under zink in $((tested - started)) s" \
    "($(grep -c '^FAIL' "$OUT/tests-result.txt" || true) failed)"

# ---- 2. every demo run on both drivers
for driver in llvmpipe zink; do
    # Both drivers compile everything afresh: the compile logs are heard on each.
    if ! GALLIUM_DRIVER=$driver MESA_SHADER_CACHE_DISABLE=true \
        FX_GL_PERF_REPORT=$OUT/performance.txt FX_PIECES_LOG=$OUT/$driver-pieces.txt \
        "$ROOT/tools/demo.sh" --strict --frames "$frames" --size "$size" --plugin "$COUNTING" \
        --out "$OUT/$driver" >"$OUT/demo-$driver.log" 2>&1; then
        tail -n 20 "$OUT/demo-$driver.log" >&2
        echo "drivers: the demo on $driver failed" >&2
        exit 1
    fi
done
rendered=$(date +%s)

: >"$OUT/report.txt"
for dir in "$OUT"/llvmpipe/*/; do
    run=$(basename "$dir")
    if [ "$run" = looks ]; then
        # The README's strip: one still per look, each compared as a run of one frame.
        for still in "$dir"look-*.png; do
            [ -e "$still" ] || continue
            look=$(basename "$still" .png)
            pair=$OUT/looks-compare/$look
            mkdir -p "$pair/llvmpipe" "$pair/zink"
            cp "$still" "$pair/llvmpipe/frame_0000.png"
            if ! cp "$OUT/zink/looks/$look.png" "$pair/zink/frame_0000.png" 2>/dev/null; then
                echo "looks/$look: no zink picture" | tee -a "$OUT/report.txt"
                status=1
                continue
            fi
            line=$("$HOST" compare "$pair/zink" "$pair/llvmpipe") || status=1
            echo "looks/$look: ${line#"$pair/"}" | tee -a "$OUT/report.txt"
        done
        continue
    fi
    verdict=0
    line=$("$HOST" compare "$OUT/zink/$run" "$dir") || verdict=$?
    line=${line#"$OUT/zink/"}
    case "$run" in
    *debris*)
        # Same in kind: the pieces alive, frame by frame.
        kind=$(paste -d' ' <(awk -v r="$run" '$1 == r {print $2}' "$OUT/llvmpipe-pieces.txt") \
            <(awk -v r="$run" '$1 == r {print $2}' "$OUT/zink-pieces.txt") | awk '
            NF == 2 { n++; d = $1 - $2; if (d < 0) d = -d; m = ($1 > $2 ? $1 : $2);
              allowed = 0.05 * m; if (allowed < 1) allowed = 1;
              if (d > allowed) bad++; if (d > worst) worst = d; total += $1 }
            NF != 2 { bad++ }
            END { printf "pieces alive %d over %d frames, largest difference %d: %s",
                  total, n, worst, (bad || n == 0) ? "OUTSIDE" : "same in kind" }')
        case "$kind" in *OUTSIDE*) status=1 ;; esac
        line="$line (pictures not judged); $kind"
        ;;
    *)
        [ $verdict -eq 0 ] || status=1
        ;;
    esac
    echo "$line" | tee -a "$OUT/report.txt"
done
now=$(date +%s)
echo "drivers: $((now - started)) s (zink tests $((tested - started)) s, renders" \
    "$((rendered - tested)) s, compare $((now - rendered)) s)"
if [ -s "$OUT/performance.txt" ]; then echo "drivers: performance notes in $OUT/performance.txt"; fi
exit $status
