#!/usr/bin/env bash
# ffgl-host on the built plugin: info, a short render of the built-in clip, and the error paths,
# each of which must fail with exactly one clear line on stderr and a non-zero exit.
# Arguments: plugin path, build dir, source dir.
set -uo pipefail
plugin=$1
build=$2
host=$build/tools/ffgl-host
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -x "$host" ] || { echo "no $host" >&2; exit 1; }

# info
if "$host" info "$plugin" > "$tmp/info.txt" 2> "$tmp/info.err"; then
    grep -q '"QG09"' "$tmp/info.txt" || fail "info shows no id QG09"
    grep -q 'API version   2\.1' "$tmp/info.txt" || fail "info shows no API 2.1"
    grep -Eq '^ *14 +Material +option' "$tmp/info.txt" || fail "info has no Material option row"
    grep -q '"Gas Fire"' "$tmp/info.txt" || fail "info lists no Material entries"
else
    fail "info failed: $(cat "$tmp/info.err")"
fi

# render: the expected number of frames, a contact sheet, no state violations
if "$host" render "$plugin" --size 96x54 --frames 5 --out "$tmp/r" --no-mp4 --strict \
        --set Hue=0.1 --set 'Material=Gas Fire' --set Scope=Person > "$tmp/r.out" 2> "$tmp/r.err"; then
    n=$(find "$tmp/r" -maxdepth 1 -name 'frame_*.png' | wc -l)
    [ "$n" -eq 5 ] || fail "render wrote $n frames, expected 5"
    [ -s "$tmp/r/contact.png" ] || fail "render wrote no contact.png"
    grep -q 'timing: 5 frames' "$tmp/r.out" || fail "render printed no timing summary"
else
    fail "render failed: $(cat "$tmp/r.err")"
fi

# expect_error NAME PATTERN ARGS...: non-zero exit, exactly one stderr line, matching PATTERN
expect_error() {
    local name=$1 pattern=$2; shift 2
    local rc=0
    "$host" "$@" > "$tmp/e.out" 2> "$tmp/e.err" || rc=$?
    local lines
    lines=$(wc -l < "$tmp/e.err")
    if [ "$rc" -eq 0 ]; then
        fail "$name: exit 0"
    elif [ "$lines" -ne 1 ]; then
        fail "$name: $lines stderr lines: $(cat "$tmp/e.err")"
    elif ! grep -Eq "^ffgl-host: .*$pattern" "$tmp/e.err"; then
        fail "$name: unexpected message: $(cat "$tmp/e.err")"
    else
        echo "ok  $name: $(cat "$tmp/e.err")"
    fi
}

expect_error "bad name" "no parameter named 'Bogus'" render "$plugin" --frames 1 --set Bogus=1
expect_error "bad value" "not a number" render "$plugin" --frames 1 --set Hue=abc
expect_error "out of range" "outside its range" render "$plugin" --frames 1 --set Softness=2
expect_error "bad option entry" 'no entry "Plasma"' render "$plugin" --frames 1 --set Material=Plasma
expect_error "missing input" "cannot read input" render "$plugin" --frames 1 --input "$tmp/none.png"
printf 'not a png' > "$tmp/fake.png"
expect_error "unreadable input" "cannot read input" render "$plugin" --frames 1 --input "$tmp/fake.png"
expect_error "missing plugin" "no such file" render "$tmp/NoSuch.so" --frames 1
expect_error "missing plugin (info)" "no such file" info "$tmp/NoSuch.so"

# Libraries that are not FFGL 2 plugins, built on the fly when a C compiler is present.
cc=$(command -v cc || command -v gcc || true)
if [ -n "$cc" ]; then
    printf 'int not_a_plugin(void) { return 1; }\n' > "$tmp/nomain.c"
    cat > "$tmp/old.c" <<'C'
#include <stdint.h>
#include <string.h>
typedef union { uint32_t UIntValue; void* PointerValue; } FFMixed;
static struct { uint32_t major, minor; char id[4]; char name[16]; uint32_t type; } info =
    { 1, 5, {'O','L','D','1'}, "Old plugin", 0 };
__attribute__((visibility("default"))) FFMixed plugMain(uint32_t code, FFMixed in, void* inst)
{
    FFMixed r; (void)in; (void)inst;
    if (code == 0) { r.PointerValue = &info; return r; }
    r.PointerValue = 0; r.UIntValue = 0xFFFFFFFFu; return r;
}
C
    if "$cc" -shared -fPIC -o "$tmp/nomain.so" "$tmp/nomain.c" && \
       "$cc" -shared -fPIC -o "$tmp/old.so" "$tmp/old.c"; then
        expect_error "no plugMain" "no plugMain" info "$tmp/nomain.so"
        expect_error "API 1.5" "FFGL API 1\.5, version 2 or later needed" info "$tmp/old.so"
        expect_error "API 1.5 (render)" "version 2 or later needed" render "$tmp/old.so" --frames 1
    else
        fail "could not build the stand-in libraries with $cc"
    fi
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "ffgl-host CLI checks passed"
