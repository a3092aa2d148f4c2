#!/usr/bin/env bash
# `./run release`: builds the release from this tree and writes dist/:
#   Glimmark-<version>-windows-x64.zip   Glimmark.dll, README.txt (Windows hosts), CHANGELOG.md
#   Glimmark-<version>-linux-x64.tar.gz  Glimmark.so, ffgl-host, README.md, CHANGELOG.md
#   SHA256SUMS
# The version is the VERSION file's. Reproducible: no build paths or link time stamps in the
# binaries (FX_REPRODUCIBLE), every file and archive member dated SOURCE_DATE_EPOCH (default: the
# last commit's time), members sorted, owners and permissions fixed, zip without extra fields.
#
#   tools/release.sh [--out DIR] [--skip-windows]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/dist
windows=1
while [ $# -gt 0 ]; do
    case "$1" in
    --out) OUT=${2:?--out needs a folder}; shift ;;
    --skip-windows) windows=0 ;;
    *) echo "release: unknown option $1 (use --out DIR, --skip-windows)" >&2; exit 2 ;;
    esac
    shift
done
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
VERSION=$(tr -d ' \n' < "$ROOT/VERSION")
[[ "$VERSION" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "release: VERSION holds '$VERSION'" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 1767225600)
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
LINUX_BUILD=${FX_RELEASE_LINUX_BUILD:-$ROOT/build-release}
WINDOWS_BUILD=${FX_RELEASE_WINDOWS_BUILD:-$ROOT/build-windows}
log() { echo "release: $*" >&2; }

# ---- builds
log "building the Linux library and ffgl-host ($LINUX_BUILD)"
cmake -S "$ROOT" -B "$LINUX_BUILD" -DCMAKE_BUILD_TYPE=Release -DFX_REPRODUCIBLE=ON >/dev/null
cmake --build "$LINUX_BUILD" -j "$JOBS" --target Glimmark ffgl-host >/dev/null
"$LINUX_BUILD/tools/ffgl-host" --help | grep -q "live" ||
    { log "ffgl-host was built without the live window (libglfw3-dev, libimgui-dev missing?)"; exit 1; }
if [ $windows -eq 1 ]; then
    log "cross-building the Windows DLL ($WINDOWS_BUILD)"
    FX_WINDOWS_BUILD=$WINDOWS_BUILD FX_WINDOWS_BUILD_ONLY=1 FX_WINDOWS_TARGET=Glimmark JOBS=$JOBS \
        "$ROOT/tools/windows/build.sh" >/dev/null
fi

# ---- staging: fixed names, permissions and dates
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
linux=Glimmark-$VERSION-linux-x64
win=Glimmark-$VERSION-windows-x64
mkdir -p "$stage/$linux" "$stage/$win"
install -m 755 "$LINUX_BUILD/plugin/Glimmark.so" "$stage/$linux/Glimmark.so"
install -m 755 "$LINUX_BUILD/tools/ffgl-host" "$stage/$linux/ffgl-host"
sed "s/@VERSION@/$VERSION/g" "$ROOT/docs/release/README-linux.md" > "$stage/$linux/README.md"
cp "$ROOT/CHANGELOG.md" "$stage/$linux/"
if [ $windows -eq 1 ]; then
    install -m 644 "$WINDOWS_BUILD/plugin/Glimmark.dll" "$stage/$win/Glimmark.dll"
    # Windows line ends for Notepad.
    sed "s/@VERSION@/$VERSION/g; s/\$/\r/" "$ROOT/docs/release/README-windows.txt" > "$stage/$win/README.txt"
    sed 's/$/\r/' "$ROOT/CHANGELOG.md" > "$stage/$win/CHANGELOG.md"
fi
find "$stage" -type f ! -perm -u+x -exec chmod 644 {} +
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# ---- archives
mkdir -p "$OUT"
rm -f "$OUT/$linux.tar.gz" "$OUT/$win.zip" "$OUT/SHA256SUMS"
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu -C "$stage" -cf - "$linux" | gzip -n -9 > "$OUT/$linux.tar.gz"
archives=("$linux.tar.gz")
if [ $windows -eq 1 ]; then
    # Members in sorted order, no extra fields (-X), no directory entries (-D); times in UTC.
    (cd "$stage" && find "$win" -type f | sort | zip -X -D -q -9 "$OUT/$win.zip" -@)
    archives+=("$win.zip")
fi
(cd "$OUT" && sha256sum "${archives[@]}" > SHA256SUMS)
log "wrote $OUT: ${archives[*]} SHA256SUMS"
cat "$OUT/SHA256SUMS"
