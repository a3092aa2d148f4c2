#!/usr/bin/env bash
# The demo: the built-in clip through build/plugin/Glimmark.so with a few parameter sets, written
# to out/demo/<run>/ (PNG frames, contact.png, timing.txt, out.mp4 when ffmpeg is installed) and
# out/demo/index.html, which plays the runs side by side with the input.
#
#   tools/demo.sh [--real] [--frames N] [--size WxH]
#     --real      also render a real clip: installs Debian's opencv-doc and ffmpeg with apt-get
#                 (only with this flag), unpacks its cup.mp4 into out/ and adds a run on it
#     --frames N  frames per run (default 24)
#     --size WxH  output size (default 1280x720)
#     --plugin P  the plugin to render (default build/plugin/Glimmark.so)
#     --out DIR   where the runs go (default out/demo)
#     --strict    a run fails on any change of the host's GL state, GL error or driver message
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
HOST=$BUILD/tools/ffgl-host
PLUGIN=$BUILD/plugin/Glimmark.so
OUT=$ROOT/out/demo

export EGL_PLATFORM=${EGL_PLATFORM:-surfaceless}
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
export GALLIUM_DRIVER=${GALLIUM_DRIVER:-llvmpipe}

real=0
out_given=0
strict=()
frames=24
size=1280x720
while [ $# -gt 0 ]; do
    case "$1" in
    --real) real=1 ;;
    --frames) frames=${2:?--frames needs a number}; shift ;;
    --size) size=${2:?--size needs WxH}; shift ;;
    --plugin) PLUGIN=${2:?--plugin needs a path}; shift ;;
    --out) OUT=${2:?--out needs a folder}; out_given=1; shift ;;
    --strict) strict=(--strict) ;;
    *) echo "demo: unknown option $1 (use --real, --frames N, --size WxH, --plugin P, --out DIR, --strict)" >&2; exit 2 ;;
    esac
    shift
done

for f in "$HOST" "$PLUGIN"; do
    [ -e "$f" ] || { echo "demo: $f is missing; build first (./run demo builds it)" >&2; exit 1; }
done

apt_install() { # packages... (only reached with --real)
    local missing=() sudo=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then sudo=sudo; fi
    echo "demo: installing ${missing[*]}" >&2
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# run name | label | ffgl-host arguments (one per line after the label, as an array below)
names=()
labels=()
declare -A runargs
add_run() { # name label args...
    local name=$1 label=$2; shift 2
    names+=("$name"); labels+=("$label")
    runargs[$name]=$(printf '%s\n' "$@")
}
add_run 01-defaults      "Defaults"                      --keep-input
add_run 02-hue-softness  "Hue 0.1, Softness 0.02"        --set Hue=0.1 --set Softness=0.02
add_run 03-mix-half      "Mix 0.5"                       --set Mix=0.5
add_run 04-volume-3d     "Volume_3D 1"                   --set Volume_3D=1
add_run 05-scope-person  "Scope \"Person\""              --set Scope=Person
add_run 06-person-3d     "Scope \"Person\", Studio_3D 1" --set Scope=Person --set Studio_3D=1
add_run 07-motion-reveal "Motion_Mode \"Motion\""        --set Motion_Mode=Motion
add_run 08-inertia       "Inertia 2"                     --set Inertia=2
# Debris needs the person mask: a full-frame scope has no edge for pieces to break off.
for m in Fragment Water "Gas Fire" Sparks Digital; do
    add_run "10-debris-$(printf '%s' "$m" | tr 'A-Z ' 'a-z-')" "Debris 1, Material \"$m\", Scope \"Person\"" \
        --set Debris=1 --set "Material=$m" --set Scope=Person
done

clip_input=clip
if [ $real -eq 1 ]; then
    apt_install opencv-doc ffmpeg
    gz=/usr/share/doc/opencv-doc/opencv4/html/cup.mp4.gz
    [ -f "$gz" ] || { echo "demo: $gz not found after installing opencv-doc" >&2; exit 1; }
    mkdir -p "$ROOT/out"
    gunzip -c "$gz" > "$ROOT/out/cup.mp4"
    add_run 09-cup "Real clip: cup.mp4 (opencv-doc), defaults" --input "$ROOT/out/cup.mp4" --keep-input
fi

# A folder named with --out is replaced only when empty or holding an earlier demo.
if [ $out_given -eq 1 ] && [ -d "$OUT" ] && [ -n "$(ls -A "$OUT")" ] && [ ! -f "$OUT/index.html" ]; then
    echo "demo: $OUT holds files but no earlier demo; not replacing it" >&2
    exit 1
fi
rm -rf "$OUT"
mkdir -p "$OUT"
start=$(date +%s)
for i in "${!names[@]}"; do
    name=${names[$i]}
    mapfile -t args <<< "${runargs[$name]}"
    echo "demo: ${labels[$i]}"
    input_args=(--input "$clip_input")
    case " ${args[*]} " in *" --input "*) input_args=() ;; esac
    # FX_DEMO_RUN names the run for test builds that log per run (tools/drivers.sh).
    FX_DEMO_RUN=$name "$HOST" render "$PLUGIN" "${input_args[@]}" --size "$size" \
        --frames "$frames" --out "$OUT/$name" "${strict[@]}" "${args[@]}"
done
elapsed=$(( $(date +%s) - start ))

# ---- index.html: a synchronised player (input and every run side by side) and the contact sheets.
html_escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }
{
    cat <<'HTML'
<!doctype html>
<html><head><meta charset="utf-8"><title>Glimmark demo</title>
<style>
body { background:#111; color:#ddd; font:14px sans-serif; margin:20px; }
.grid { display:flex; flex-wrap:wrap; gap:10px; }
.cell { background:#1b1b1b; padding:6px; }
.cell img { width:400px; display:block;
  background: repeating-conic-gradient(#555 0% 25%, #888 0% 50%) 50% / 20px 20px; }
.sheet img { max-width:100%; }
h2 { font-size:16px; margin:24px 0 6px; }
small { color:#999; }
</style></head><body>
<h1>Glimmark through ffgl-host</h1>
HTML
    echo "<p>Built-in clip at $size, $frames frames per run, rendered on Mesa llvmpipe in ${elapsed} s." \
         "Frames are straight-alpha PNGs; the checkerboard shows transparency.</p>"
    echo '<p><button id="play">pause</button> frame <span id="num">0</span></p>'
    echo '<div class="grid">'
    echo "<div class=\"cell\"><img data-dir=\"01-defaults/input\" alt=\"input\"><div>Input (built-in clip)</div></div>"
    for i in "${!names[@]}"; do
        name=${names[$i]}
        label=$(printf '%s' "${labels[$i]}" | html_escape)
        echo "<div class=\"cell\"><img data-dir=\"$name\" alt=\"$name\"><div>$label</div></div>"
        if [ "$name" = 09-cup ]; then
            echo "<div class=\"cell\"><img data-dir=\"09-cup/input\" alt=\"cup input\"><div>Input (cup.mp4)</div></div>"
        fi
    done
    echo '</div>'
    for i in "${!names[@]}"; do
        name=${names[$i]}
        label=$(printf '%s' "${labels[$i]}" | html_escape)
        timing=$(head -n 1 "$OUT/$name/timing.txt" 2>/dev/null | html_escape || true)
        echo "<h2>$label</h2><small>$timing</small>"
        [ -f "$OUT/$name/out.mp4" ] && echo " <a href=\"$name/out.mp4\">out.mp4</a>"
        echo "<div class=\"sheet\"><img src=\"$name/contact.png\" alt=\"$name contact sheet\"></div>"
        if [ -f "$OUT/$name/input_contact.png" ]; then
            echo "<small>input</small><div class=\"sheet\"><img src=\"$name/input_contact.png\" alt=\"input contact sheet\"></div>"
        fi
    done
    cat <<HTML
<script>
const frames = $frames;
let frame = 0, playing = true;
const imgs = document.querySelectorAll('img[data-dir]');
function show() {
  const n = String(frame).padStart(4, '0');
  imgs.forEach(im => { im.src = im.dataset.dir + '/frame_' + n + '.png'; });
  document.getElementById('num').textContent = frame;
}
document.getElementById('play').onclick = e => {
  playing = !playing; e.target.textContent = playing ? 'pause' : 'play';
};
show();
setInterval(() => { if (playing) { frame = (frame + 1) % frames; show(); } }, 1000 / 12);
</script>
</body></html>
HTML
} > "$OUT/index.html"

# The README's strip of looks, rendered afresh (tools/looks.sh --out docs/img updates the README's).
BUILD_DIR=$BUILD "$ROOT/tools/looks.sh" --plugin "$PLUGIN" --out "$OUT/looks" >/dev/null

echo "demo: ${#names[@]} runs in ${elapsed} s and the looks in $OUT/looks/; open $OUT/index.html"
