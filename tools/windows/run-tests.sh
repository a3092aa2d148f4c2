#!/usr/bin/env bash
# The Windows step of the test suite: cross-builds Glimmark.dll, checks its exports and imports
# and that the release build of it is reproducible,
# renders the Linux references, then runs the Windows test host under Wine on Xvfb, and the
# program check: every program of the program-text scenes made, compiled and linked under Wine,
# the same programs as on Linux.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${FX_WINDOWS_BUILD:-$ROOT/build-windows}
LINUX=${FX_LINUX_BUILD:-$ROOT/build}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
DLL=plugin/Glimmark.dll
HOST=host/host.exe
started=$(date +%s)

mkdir -p "$OUT"
exec 9>"$OUT/.test.lock"
flock 9 # one build and Wine run per build folder at a time
if ! "$ROOT/tools/windows/build.sh" >"$OUT/build.log" 2>&1; then
    tail -n 40 "$OUT/build.log" >&2
    echo "windows: cross-build failed (log: $OUT/build.log)" >&2
    exit 1
fi
cd "$OUT"
built=$(date +%s)

passed=0
failed=0
result() { # ok|FAIL name detail
    printf '%-5s %-36s %s\n' "$1" "$2" "$3"
    if [ "$1" = ok ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# The DLL exports exactly the two entry points and needs no runtime beyond the system's.
exports=$(x86_64-w64-mingw32-objdump -p "$DLL" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NR > 1 && NF {print $NF}' | sort |
    tr '\n' ' ')
imports=$(x86_64-w64-mingw32-objdump -p "$DLL" | awk '/DLL Name:/ {print $3}' | sort | tr '\n' ' ')
[ "$exports" = "SetLogCallback plugMain " ] && r=ok || r=FAIL
result $r "dll exports" "$exports"
[ "$imports" = "KERNEL32.dll OPENGL32.dll msvcrt.dll " ] && r=ok || r=FAIL
result $r "dll imports" "$imports"
# The shipped DLL reads only the documented switches: no trace of the bench's.
bench_refs=$({ grep -a -o FX_BENCH "$DLL" || true; } | wc -l)
passes_refs=$({ grep -a -o FX_PASS_TIMES "$DLL" || true; } | wc -l)
[ "$bench_refs" -eq 0 ] && [ "$passes_refs" -gt 0 ] && r=ok || r=FAIL
result $r "dll switches" "FX_BENCH: $bench_refs, FX_PASS_TIMES: $passes_refs"

# The release DLL comes out the same from two builds (tools/windows/reproducible.sh).
if repro=$("$ROOT/tools/windows/reproducible.sh" 2>&1 | tail -n 1); then r=ok; else r=FAIL; fi
result $r "dll reproducible" "$repro"

# References from the Linux library: identity dump and the scenarios' last frames.
if [ ! -f "$LINUX/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$LINUX" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$LINUX" -j "$JOBS" --target Glimmark ffgl-host program_check >/dev/null
rm -rf refs && mkdir -p refs
export FX_DEMO_CLOCK=1
(
    export EGL_PLATFORM=surfaceless LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
    "$LINUX/tools/ffgl-host" canonical "$LINUX/plugin/Glimmark.so" >refs/canonical.txt
    "$LINUX/tools/ffgl-host" scenarios "$LINUX/plugin/Glimmark.so" refs >/dev/null
)
# The programs each scene of tests/gl/ProgramScenes.h makes on Linux, for the program check.
if ! EGL_PLATFORM=surfaceless LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    "$LINUX/tests/program_check" write refs/programs.txt >programs-linux.log 2>&1; then
    tail -n 20 programs-linux.log >&2
    result FAIL "programs: Linux list" "see $OUT/programs-linux.log"
fi

referenced=$(date +%s)

# Wine on a private display, pinned to exactly GL 4.1 so any use of newer GL fails here.
export WINEPREFIX="$OUT/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410
unset EGL_PLATFORM
wine_run() { # label log args...
    local label=$1 log=$2
    shift 2
    local rc=0
    # Hang guards only: the first run also creates the Wine prefix, slow on a busy machine.
    timeout -k 10 900 xvfb-run -a sh -c \
        'timeout -k 5 600 wine "$@"; rc=$?; timeout -k 5 120 wineserver -w; exit $rc' sh "$@" \
        >"$log" 2>&1 || rc=$?
    grep -E '^(ok|FAIL) ' "$log" || true
    local p f
    p=$(grep -c '^ok ' "$log" || true)
    f=$(grep -c '^FAIL ' "$log" || true)
    passed=$((passed + p))
    failed=$((failed + f))
    if [ $rc -ne 0 ] && [ "$f" -eq 0 ]; then
        result FAIL "$label" "exit $rc; see $OUT/$log"
        tail -n 20 "$log" >&2
    fi
}

wine_run "wine test host" wine-test.log "$HOST" test "$DLL" refs
programs_started=$(date +%s)
wine_run "wine program check" wine-programs.log host/program_check.exe check refs/programs.txt
programs_secs=$(($(date +%s) - programs_started))

# Wine links the profile's Documents to the Unix home; make it a real folder of the prefix (as
# the desktop-integration setting would) so the log lands inside the prefix.
docs="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/Documents"
if [ -L "$docs" ]; then rm -f "$docs" && mkdir -p "$docs"; fi
rm -f "$docs/QuarnFX/perf.log"
export FX_PERF=1
wine_run "wine perf log" wine-perf.log "$HOST" perf "$DLL"
unset FX_PERF
perflog="$docs/QuarnFX/perf.log"
[ -s "$perflog" ] && [ ! -L "$docs" ] && r=ok || r=FAIL
result $r "perf.log in the Wine prefix" "${perflog#"$OUT"/}"

now=$(date +%s)
echo "windows step: $((now - started)) s (build $((built - started)) s, Linux references" \
    "$((referenced - built)) s, Wine $((now - referenced)) s, of which the program check" \
    "$programs_secs s)"
echo "windows: $passed passed, $failed failed"
[ $failed -eq 0 ]
