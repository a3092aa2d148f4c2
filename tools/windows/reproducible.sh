#!/usr/bin/env bash
# Reproducibility of the release DLL: builds Glimmark.dll with the release settings
# (FX_REPRODUCIBLE, SOURCE_DATE_EPOCH) twice from an empty build folder, and checks that both
# builds give the same bytes and that no path of this machine (source or build folder) is in it.
# Compiles go through ccache when the environment asks for it, as every build here; the link and
# everything the cache does not cover are redone each time. The last line is the verdict.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DIR=${FX_REPRO_BUILD:-$ROOT/build-windows-repro}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 1767225600)}
export TZ=UTC LC_ALL=C
started=$(date +%s)
build() { # copy-to
    rm -rf "$DIR"
    FX_WINDOWS_BUILD=$DIR FX_WINDOWS_GLEW=${FX_WINDOWS_GLEW:-$ROOT/build-windows/glew} \
        FX_WINDOWS_BUILD_ONLY=1 FX_WINDOWS_CMAKE_ARGS=-DFX_REPRODUCIBLE=ON \
        FX_WINDOWS_TARGET=Glimmark "$ROOT/tools/windows/build.sh" >"$DIR.log" 2>&1 ||
        { tail -n 30 "$DIR.log" >&2; echo "reproducible: build failed ($DIR.log)"; exit 1; }
    cp "$DIR/plugin/Glimmark.dll" "$1"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build "$tmp/first.dll"
build "$tmp/second.dll"
a=$(sha256sum < "$tmp/first.dll" | cut -c1-16)
b=$(sha256sum < "$tmp/second.dll" | cut -c1-16)
paths=$({ grep -a -c -e "$ROOT" -e "$DIR" "$tmp/first.dll" || true; })
secs=$(($(date +%s) - started))
if ! cmp -s "$tmp/first.dll" "$tmp/second.dll"; then
    echo "reproducible: the two builds differ ($a vs $b; $(cmp -l "$tmp/first.dll" "$tmp/second.dll" | wc -l) bytes), $secs s"
    exit 1
fi
if [ "$paths" -ne 0 ]; then
    echo "reproducible: the DLL holds a build path ($ROOT or $DIR), $secs s"
    exit 1
fi
echo "two builds byte-identical (sha256 $a...), no build path inside, $secs s"
