#!/usr/bin/env bash
# ffgl-host on a plugin that answers only the codes it cannot leave out (MinimalEffect): every
# subcommand goes on past the failed optional codes with one warning line per code, and --strict
# stops at the first one with one clear line.
# Arguments: plugin path (unused), build dir, source dir.
set -uo pipefail
build=$2
host=$build/tools/ffgl-host
plugin=$build/tests/plugins/MinimalEffect.so
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for f in "$host" "$plugin"; do
    [ -e "$f" ] || { echo "no $f" >&2; exit 1; }
done

# warned FILE: the codes named in warning lines, in order, one line each
warned() { sed -n 's/^ffgl-host: warning: .*: \(.*\) ([0-9]*) answered .*/\1/p' "$1" | tr '\n' ','; }

# render: exit 0, every frame written, each optional code warned about exactly once
if "$host" render "$plugin" --size 48x27 --frames 3 --out "$tmp/r" --no-mp4 --quiet \
        --set Mix=0.5 > "$tmp/r.out" 2> "$tmp/r.err"; then
    n=$(find "$tmp/r" -maxdepth 1 -name 'frame_*.png' | wc -l)
    [ "$n" -eq 3 ] || fail "render wrote $n frames, expected 3"
    got=$(warned "$tmp/r.err")
    [ "$got" = "resize,connect,set time,beat info," ] || fail "render warnings: '$got'"
    lines=$(wc -l < "$tmp/r.err")
    [ "$lines" -eq 4 ] || fail "render printed $lines stderr lines: $(cat "$tmp/r.err")"
    echo "ok  render went on past: $got"
else
    fail "render failed: $(cat "$tmp/r.err")"
fi

# expect_error NAME PATTERN ARGS...: non-zero exit, exactly one stderr line, matching PATTERN
expect_error() {
    local name=$1 pattern=$2; shift 2
    local rc=0
    "$host" "$@" > "$tmp/e.out" 2> "$tmp/e.err" || rc=$?
    if [ "$rc" -eq 0 ]; then
        fail "$name: exit 0"
    elif [ "$(wc -l < "$tmp/e.err")" -ne 1 ]; then
        fail "$name: stderr: $(cat "$tmp/e.err")"
    elif ! grep -Eq "^ffgl-host: .*$pattern" "$tmp/e.err"; then
        fail "$name: unexpected message: $(cat "$tmp/e.err")"
    else
        echo "ok  $name: $(cat "$tmp/e.err")"
    fi
}

expect_error "render --strict" "resize \(23\) failed" \
    render "$plugin" --size 48x27 --frames 1 --no-mp4 --quiet --strict
expect_error "bench --strict" "resize \(23\) failed" \
    bench "$plugin" --sizes 48x27 --scenario defaults --frames 1 --warmup 0 --no-sections --strict
mkdir -p "$tmp/sc"
expect_error "scenarios --strict" "ramp-defaults: .*set time \(20\) failed" \
    scenarios "$plugin" "$tmp/sc" --strict

# bench: the defaults scenario runs through (no sections: they need the bench build)
if "$host" bench "$plugin" --sizes 48x27 --scenario defaults --frames 1 --warmup 0 --no-sections \
        --quiet > "$tmp/b.out" 2> "$tmp/b.err"; then
    got=$(warned "$tmp/b.err")
    [ "$got" = "resize,connect,set time,beat info," ] || fail "bench warnings: '$got'"
    grep -Eq '^  defaults ' "$tmp/b.out" || fail "bench printed no defaults row"
    echo "ok  bench went on past: $got"
else
    fail "bench failed: $(cat "$tmp/b.err")"
fi

# bench live: a plugin without Glimmark's switches runs through with no change to time
if "$host" bench "$plugin" --sizes 48x27 --scenario live --warmup 1 --live-steady 1 \
        > "$tmp/l.out" 2> "$tmp/l.err"; then
    grep -q '^Live changes' "$tmp/l.out" || fail "bench live printed no live table"
    echo "ok  bench live on a plugin without the switches"
else
    fail "bench live failed: $(cat "$tmp/l.err")"
fi

# scenarios: the first one (no settings) renders; the second stops at Glimmark's own parameter
rc=0
"$host" scenarios "$plugin" "$tmp/sc" > "$tmp/sc.out" 2> "$tmp/sc.err" || rc=$?
[ -s "$tmp/sc/ramp-defaults.pam" ] || fail "scenarios wrote no ramp-defaults.pam: $(cat "$tmp/sc.err")"
grep -q "ramp-hue-mix: .*no parameter named 'Hue'" "$tmp/sc.err" ||
    fail "scenarios: unexpected stop: $(cat "$tmp/sc.err")"
[ "$rc" -ne 0 ] || fail "scenarios without Glimmark's parameters exited 0"

# info and canonical: the failed optional queries show, the exit is 0
if "$host" info "$plugin" > "$tmp/i.out" 2> "$tmp/i.err"; then
    grep -q '"Minimal Invert"' "$tmp/i.out" || fail "info shows no name"
    grep -q 'min inputs -, max inputs -' "$tmp/i.out" || fail "info: unanswered caps not shown as -"
    grep -Eq '^ *0 +Mix +standard +1 ' "$tmp/i.out" || fail "info has no Mix row"
else
    fail "info failed: $(cat "$tmp/i.err")"
fi
if "$host" canonical "$plugin" > "$tmp/c.out" 2> "$tmp/c.err"; then
    grep -q '^parameters      1$' "$tmp/c.out" || fail "canonical: no parameter count"
    grep -q '^param 0 range FAIL$' "$tmp/c.out" || fail "canonical: unanswered range not FAIL"
else
    fail "canonical failed: $(cat "$tmp/c.err")"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "minimal plugin checks passed"
