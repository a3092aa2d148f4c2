#!/usr/bin/env bash
# Mutation check: every patch in tests/mutants/ is one small, realistic fault. Each is applied
# alone, the build is brought up to date, the quick suite runs until its first failure, and the
# fault is reverted. Prints which faults the suite killed, which survived, and the kill rate.
#   tools/mutants.sh [build dir]     (./run test --mutants)
#   FX_MUTANTS=regex                 only the patches whose file name matches
#   FX_MUTANTS_BASELINE=0            skip the check that the suite passes without a fault
# The first line of a patch ("# ...") describes its fault. A second line "# first: REGEX" may name
# the tests (a ctest -R pattern) most likely to see it: they run first, and only when they all
# pass does the whole quick suite run, so a wrong guess costs time, never a verdict. A patch
# that no longer applies is "stale", neither killed nor survived. Logs go to <build dir>/mutants/.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${1:-build}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
OUT="$BUILD/mutants"
mkdir -p "$OUT"
REPORT="$OUT/report.txt"
: >"$REPORT"

say() { echo "$*" | tee -a "$REPORT"; }

build() { cmake --build "$BUILD" -j "$JOBS" >"$1" 2>&1; }

# The quick suite, stopping at the first failure; prints the first failing test's name. Without
# ctest's cost data the tests run in declaration order, quick unit tests first.
COSTS="$BUILD/Testing/Temporary/CTestCostData.txt"
[ -f "$COSTS" ] && cp "$COSTS" "$OUT/CTestCostData.saved"
suite() {
    rm -f "$COSTS"
    (cd "$BUILD" && ctest -LE soak --stop-on-failure -j "$JOBS" --timeout 600 --no-tests=error) \
        >"$1" 2>&1 && return 0
    grep -v '\*\*\*Not Run' "$1" | sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' | head -n 1
    return 1
}

# The tests a patch names first (see above), stopping at the first failure; prints its name.
named() { # log, regex
    (cd "$BUILD" && ctest -R "$2" -LE soak --stop-on-failure -j "$JOBS" --timeout 600 \
        --no-tests=error) >"$1" 2>&1 && return 0
    # Only a failed test counts; a pattern that names no test leaves the verdict to the suite.
    local failed
    failed=$(grep -v '\*\*\*Not Run' "$1" | sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' | head -n 1)
    [ -n "$failed" ] || return 0
    echo "$failed"
    return 1
}

# The patch applied right now and the files it touches; reverted on any exit.
current=""
files=()
revert() {
    [ -n "$current" ] || return 0
    git apply -R "$current" 2>/dev/null || git checkout -q -- "${files[@]}"
    if ! git diff --quiet -- "${files[@]}"; then
        echo "mutants: could not revert $current; fix the tree by hand" >&2
        current=""
        exit 3
    fi
    current=""
}
trap revert EXIT
trap 'echo "mutants: interrupted; $BUILD may hold a faulty build" >&2; revert; exit 130' INT TERM

patches=()
for p in tests/mutants/*.patch; do
    [ -e "$p" ] || continue
    if [ -n "${FX_MUTANTS:-}" ] && ! [[ "$(basename "$p")" =~ $FX_MUTANTS ]]; then continue; fi
    patches+=("$p")
done
if [ ${#patches[@]} -eq 0 ]; then
    echo "mutants: no patches in tests/mutants/" >&2
    exit 2
fi

if ! build "$OUT/baseline.build.log"; then
    echo "mutants: the unchanged tree does not build ($OUT/baseline.build.log)" >&2
    exit 2
fi
if [ "${FX_MUTANTS_BASELINE:-1}" != 0 ]; then
    if ! first=$(suite "$OUT/baseline.log"); then
        echo "mutants: the suite fails without a fault ($first; $OUT/baseline.log)" >&2
        exit 2
    fi
fi

killed=0 built=0 survived=0 stale=0 dirty=0
survivors=()
start=$SECONDS
n=0
for p in "${patches[@]}"; do
    n=$((n + 1))
    name=$(basename "$p" .patch)
    what=$(sed -n '1s/^# *//p' "$p")
    hint=$(sed -n '2s/^# first: *//p' "$p")
    mapfile -t files < <(sed -n 's|^+++ b/||p' "$p")
    tag=$(printf '[%2d/%d]' "$n" "${#patches[@]}")
    t0=$SECONDS
    if ! git diff --quiet HEAD -- "${files[@]}"; then
        say "$tag skipped  $name: ${files[*]} has local changes"
        dirty=$((dirty + 1))
        continue
    fi
    if ! git apply --check "$p" 2>/dev/null; then
        say "$tag stale    $name: $what"
        stale=$((stale + 1))
        continue
    fi
    git apply "$p" || exit 3
    current=$p
    if ! build "$OUT/$name.build.log"; then
        result="killed   (build)"
        killed=$((killed + 1))
        built=$((built + 1))
    elif [ -n "$hint" ] && ! first=$(named "$OUT/$name.first.log" "$hint"); then
        result="killed   ($first, named first)"
        killed=$((killed + 1))
    elif first=$(suite "$OUT/$name.log"); then
        result="SURVIVED"
        survived=$((survived + 1))
        survivors+=("$name: $what")
    else
        result="killed   (${first:-suite})"
        killed=$((killed + 1))
    fi
    revert
    say "$tag $result  $name: $what  [$((SECONDS - t0)) s]"
done

# Leave the build matching the source, and ctest its cost data.
build "$OUT/final.build.log" || echo "mutants: the final rebuild failed ($OUT/final.build.log)" >&2
[ -f "$OUT/CTestCostData.saved" ] && cp "$OUT/CTestCostData.saved" "$COSTS"

judged=$((killed + survived))
rate="n/a"
[ $judged -gt 0 ] && rate=$(awk -v k=$killed -v j=$judged 'BEGIN { printf "%.1f%%", 100 * k / j }')
say ""
say "mutants: ${#patches[@]} faults in $(((SECONDS - start) / 60)) min: $killed killed ($built by" \
    "the build), $survived survived, $stale stale, $dirty skipped; kill rate $rate ($killed of $judged)"
for s in "${survivors[@]}"; do
    say "  survived: $s"
done
[ $survived -eq 0 ]
