# Sourced by the live-host tests: a private Xvfb display (the server picks a free number, so
# tests may run side by side), stopped on exit. Sets DISPLAY; GLX runs on Mesa's llvmpipe.
start_xvfb() {
    command -v Xvfb >/dev/null || { echo "no Xvfb (apt-get install xvfb)" >&2; exit 1; }
    XVFB_DIR=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$XVFB_DIR/display" \
        >"$XVFB_DIR/log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$XVFB_DIR/display" ] && break
        sleep 0.1
    done
    [ -s "$XVFB_DIR/display" ] || { echo "Xvfb did not start: $(cat "$XVFB_DIR/log")" >&2; exit 1; }
    export DISPLAY=:$(cat "$XVFB_DIR/display")
    export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
}
stop_xvfb() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "${XVFB_DIR:-}"
}
