#!/usr/bin/env bash
# `ffgl-host live` with ffmpeg: a video input plays in a loop (frame 2 and, after the 6-frame
# video ends and starts over, frame 8 are the same picture through the stateless minimal plugin),
# and recording writes an MP4 of the output.
# Arguments: plugin path (unused), build dir, source dir.
set -uo pipefail
build=$2
host=$build/tools/ffgl-host
plugin=$build/tests/plugins/MinimalEffect.so
source "$3/tests/live/xvfb.bash"
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null ||
    { echo "no ffmpeg (apt-get install ffmpeg)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
start_xvfb

# A 6-frame video of the built-in clip, with a space in its name (it goes to ffmpeg as one
# argument).
mkdir -p "$tmp/src dir" "$tmp/a" "$tmp/b" "$tmp/rec"
EGL_PLATFORM=surfaceless "$host" render "$plugin" --size 64x36 --frames 6 --set Mix=0 --quiet \
    --out "$tmp/src dir" 2> /dev/null || fail "render of the source video failed"
video="$tmp/src dir/out.mp4"
[ -s "$video" ] || fail "no source video"

cat > "$tmp/script.txt" <<SCRIPT
0          record
0.083      screenshot-output $tmp/a/frame_0000.png
0.333      screenshot-output $tmp/b/frame_0000.png
0.5        record
0.5        quit
SCRIPT
if "$host" live "$plugin" -i "$video" --fps 24 --script "$tmp/script.txt" \
        --record-dir "$tmp/rec" > "$tmp/live.out" 2> "$tmp/live.err"; then
    cmp -s "$tmp/a/frame_0000.png" "$tmp/b/frame_0000.png" &&
        echo "ok  the video looped: frame 2 and frame 8 match" ||
        fail "frames 2 and 8 of the looping video differ"
    mp4=$(ls "$tmp"/rec/ffgl-host-*.mp4 2>/dev/null | head -n 1)
    if [ -n "$mp4" ]; then
        n=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries \
            stream=nb_read_frames -of csv=p=0 "$mp4")
        [ "${n:-0}" -ge 10 ] && echo "ok  recorded $n frames to $(basename "$mp4")" ||
            fail "the recording holds '$n' frames"
    else
        fail "no recording: $(cat "$tmp/live.out")"
    fi
else
    fail "live on a video failed: $(cat "$tmp/live.err" "$tmp/live.out")"
fi

[ $failures -eq 0 ] || exit 1
echo "live with ffmpeg: all checks passed"
