#!/usr/bin/env bash
# Reproducibility of the DLL: builds Glimmark.dll (tools/windows/build.sh builds it reproducibly,
# as releases ship it), cleans the build folder, builds it again and checks that both builds give
# the same bytes and that no path of this machine (source or build folder) is in it. Compiles go
# through ccache, so the second build takes minutes: it redoes the link and everything the cache
# does not cover (the PE header's time stamp, the embedded GLSL, the order of objects). The last
# line is the verdict.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DIR=${FX_WINDOWS_BUILD:-$ROOT/build-windows}
started=$(date +%s)
mkdir -p "$DIR"
build() { # copy-to
    FX_WINDOWS_BUILD=$DIR FX_WINDOWS_BUILD_ONLY=1 \
        "$ROOT/tools/windows/build.sh" >"$DIR/reproducible.log" 2>&1 ||
        { tail -n 30 "$DIR/reproducible.log" >&2; echo "reproducible: build failed ($DIR/reproducible.log)"; exit 1; }
    cp "$DIR/plugin/Glimmark.dll" "$1"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build "$tmp/first.dll"
cmake --build "$DIR" --target clean >/dev/null
[ ! -e "$DIR/plugin/Glimmark.dll" ] || { echo "reproducible: clean left the DLL"; exit 1; }
build "$tmp/second.dll"
a=$(sha256sum < "$tmp/first.dll" | cut -c1-16)
paths=$({ grep -a -c -e "$ROOT" -e "$DIR" "$tmp/first.dll" || true; })
secs=$(($(date +%s) - started))
if ! cmp -s "$tmp/first.dll" "$tmp/second.dll"; then
    echo "reproducible: the two builds differ ($(cmp -l "$tmp/first.dll" "$tmp/second.dll" | wc -l) bytes), $secs s"
    exit 1
fi
if [ "$paths" -ne 0 ]; then
    echo "reproducible: the DLL holds a build path ($ROOT or $DIR), $secs s"
    exit 1
fi
echo "two builds byte-identical (sha256 $a...), no build path inside, $secs s"
