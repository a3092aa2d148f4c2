#!/usr/bin/env bash
# The bench's section switch lives only in the bench build: the shipped library has no trace of
# it and reads only the documented switches, the bench build has it, and ffgl-host bench takes its
# per-section costs from the bench build and refuses them from the shipped library; its live run
# prints each change frame's sections from the bench build.
# Arguments: plugin path, build dir, source dir.
set -uo pipefail
plugin=$1
build=$2
host=$build/tools/ffgl-host
bench=$build/bench-plugin/GlimmarkBench.so
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for f in "$host" "$plugin" "$bench"; do
    [ -e "$f" ] || { echo "no $f" >&2; exit 1; }
done

# count FILE TEXT: occurrences of TEXT among the library's bytes
count() { grep -a -o -- "$2" "$1" | wc -l; }

for s in FX_DEMO_CLOCK FX_PERF FX_PASS_TIMES perf_on; do
    [ "$(count "$plugin" "$s")" -gt 0 ] || fail "shipped library does not contain $s"
done
n=$(count "$plugin" FX_BENCH)
[ "$n" -eq 0 ] || fail "shipped library contains FX_BENCH $n time(s)"
[ "$(count "$bench" FX_BENCH_SECTIONS)" -gt 0 ] || fail "bench build does not read FX_BENCH_SECTIONS"
echo "switches ok: shipped library without FX_BENCH, bench build with FX_BENCH_SECTIONS"

# One tiny bench run: timing from the shipped library, sections from the bench build.
small=(--sizes 64x36 --scenario defaults --frames 1 --warmup 1 --section-frames 1 --clip-frames 1
       --quiet)
if "$host" bench "$plugin" --sections-plugin "$bench" "${small[@]}" > "$tmp/b.out" 2> "$tmp/b.err"; then
    # The defaults row with a number in the main column (not "-").
    row=$(grep -E '^  defaults ' "$tmp/b.out" | head -n1)
    fields=$(echo "${row#*|}" | wc -w)
    dashes=$(echo "${row#*|}" | tr ' ' '\n' | grep -c '^-$')
    if [ "$fields" -ne 8 ] || [ "$dashes" -ne 0 ]; then
        fail "bench printed no section costs: '$row'"
    else
        echo "ok  bench sections from the bench build: ${row#*|}"
    fi
else
    fail "bench with the bench build failed: $(cat "$tmp/b.err")"
fi

# Sections asked of the shipped library: one clear line, non-zero exit.
rc=0
"$host" bench "$plugin" "${small[@]}" > "$tmp/s.out" 2> "$tmp/s.err" || rc=$?
if [ "$rc" -eq 0 ]; then
    fail "bench took sections from the shipped library"
elif [ "$(wc -l < "$tmp/s.err")" -ne 1 ] || ! grep -q 'printed no section lines' "$tmp/s.err"; then
    fail "bench on the shipped library: unexpected message: $(cat "$tmp/s.err")"
else
    echo "ok  shipped library refused for sections: $(cat "$tmp/s.err")"
fi

# The live run with each change frame's sections, from the bench build.
if "$host" bench "$bench" --sizes 48x27 --scenario live --warmup 1 --live-steady 1 \
        --live-cache on --live-sections > "$tmp/l.out" 2> "$tmp/l.err"; then
    if grep -Eq '^    main +[0-9]' "$tmp/l.out" && grep -q 'shader cache on' "$tmp/l.out"; then
        echo "ok  bench live with the cache on and each frame's sections"
    else
        fail "bench live printed no sections: $(head -c 400 "$tmp/l.out")"
    fi
else
    fail "bench live with sections failed: $(cat "$tmp/l.err")"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "bench build checks passed"
