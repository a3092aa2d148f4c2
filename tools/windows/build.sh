#!/usr/bin/env bash
# Cross-builds build-windows/plugin/Glimmark.dll and the Windows test host: installs what is
# missing, builds GLEW from Debian's own source package, configures with the MinGW toolchain.
#   FX_WINDOWS_BUILD=DIR        the build folder (default build-windows)
#   FX_WINDOWS_GLEW=DIR         where GLEW is built (default DIR/glew), shared between folders
#   FX_WINDOWS_BUILD_ONLY=1     install only the cross compiler, not Wine (release builds)
#   FX_WINDOWS_CMAKE_ARGS=...   more cmake arguments (words without spaces)
# The DLL is always built reproducibly (FX_REPRODUCIBLE), so the one the tests run is the one a
# release ships; compiles go through ccache, so the reproducibility check's rebuild is quick.
#   FX_WINDOWS_TARGET=T         build only target T (e.g. Glimmark)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${FX_WINDOWS_BUILD:-$ROOT/build-windows}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
TRIPLE=x86_64-w64-mingw32
GLEW_DIR=${FX_WINDOWS_GLEW:-$OUT/glew}
WIN_PKGS=(g++-mingw-w64-x86-64 dpkg-dev cmake make ccache)
[ "${FX_WINDOWS_BUILD_ONLY:-0}" = 1 ] || WIN_PKGS+=(wine64 wine xvfb xauth)

log() { echo "windows: $*" >&2; }

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then sudo=sudo; fi
    log "installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# deb-src twins of the machine's enabled deb entries, written into a private apt state folder so
# the machine's own package lists are never touched.
write_source_entries() { # dir
    local dir=$1
    : >"$dir/sources/src.list"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' /etc/apt/sources.list \
            >>"$dir/sources/src.list"
    fi
    local f n=0
    for f in /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$dir/sources/src.list"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        n=$((n + 1))
        sed 's/^Types:.*$/Types: deb-src/' "$f" >"$dir/sources/src$n.sources"
    done
}

build_glew() {
    local dir=$GLEW_DIR
    [ -f "$dir/lib/libglew32s.a" ] && [ -f "$dir/include/GL/glew.h" ] && return 0
    log "building GLEW from Debian's source package"
    rm -rf "$dir"
    mkdir -p "$dir/apt/sources" "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" \
        "$dir/fetch" "$dir/lib" "$dir/include"
    write_source_entries "$dir/apt"
    local apt=(-o "Dir::Etc::SourceParts=$dir/apt/sources" -o Dir::Etc::SourceList=/dev/null
               -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache"
               -o APT::Sandbox::User=root)
    # A third-party entry without sources must not stop the fetch; the source call below checks.
    apt-get -qq "${apt[@]}" update || log "apt-get update reported problems; trying the fetch anyway"
    (cd "$dir/fetch" && apt-get -qq "${apt[@]}" source --download-only glew >/dev/null)
    local dsc
    dsc=$(ls "$dir"/fetch/glew_2.2.0*.dsc 2>/dev/null | head -n1)
    [ -n "$dsc" ] || { log "GLEW 2.2.0 source package not found"; exit 1; }
    dpkg-source -x "$dsc" "$dir/src" >/dev/null
    ${TRIPLE}-gcc-posix -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$dir/src/include" \
        -c "$dir/src/src/glew.c" -o "$dir/glew.o"
    ${TRIPLE}-ar rcs "$dir/lib/libglew32s.a" "$dir/glew.o"
    cp -r "$dir/src/include/GL" "$dir/include/"
}

install_missing "${WIN_PKGS[@]}"
mkdir -p "$OUT"
build_glew
cmake -S "$ROOT" -B "$OUT" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/windows/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DFX_TESTS=OFF -DFX_REPRODUCIBLE=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DGLEW_INCLUDE_DIR="$GLEW_DIR/include" -DGLEW_STATIC_LIB="$GLEW_DIR/lib/libglew32s.a" \
    ${FX_WINDOWS_CMAKE_ARGS:-} >/dev/null
cmake --build "$OUT" -j "$JOBS" ${FX_WINDOWS_TARGET:+--target "$FX_WINDOWS_TARGET"} -- --no-print-directory
log "built $OUT/plugin/Glimmark.dll"
