# A private Wayland session for tests: weston's headless back end, drawing with pixman so that its
# screenshots show something, with XWayland. Source it, then call westonsession_start; it exports
# XDG_RUNTIME_DIR, WAYLAND_DISPLAY and DISPLAY (XWayland's). westonsession_stop ends it and gives
# those back their values from before.
westonsession_pid=
westonsession_dir=
westonsession_saved=()

westonsession_start()
{
    westonsession_saved=()
    local name
    for name in XDG_RUNTIME_DIR WAYLAND_DISPLAY DISPLAY; do
        if [ -n "${!name+set}" ]; then westonsession_saved+=("$name=${!name}"); fi
    done
    westonsession_dir=$(mktemp -d "${TMPDIR:-/tmp}/quillo-weston.XXXXXX")
    chmod 700 "$westonsession_dir"
    # A plain backdrop, no panel and no animations: the tests read exact colours off the screen.
    cat >"$westonsession_dir/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff2040a0
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
    export XDG_RUNTIME_DIR=$westonsession_dir
    export WAYLAND_DISPLAY=quillo-wayland
    # --debug lets weston-screenshooter read the screen.
    weston --backend=headless-backend.so --use-pixman --width=1280 --height=1024 --xwayland --debug \
        --socket="$WAYLAND_DISPLAY" --config="$westonsession_dir/weston.ini" --log="$westonsession_dir/weston.log" \
        >/dev/null 2>&1 &
    westonsession_pid=$!
    local tries=0 display=
    until [ -n "$display" ] && [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 "$westonsession_pid" 2>/dev/null; then
            echo "weston did not start; its log:" >&2
            cat "$westonsession_dir/weston.log" >&2
            return 1
        fi
        sleep 0.1
        display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$westonsession_dir/weston.log")
    done
    export DISPLAY=$display
    echo "Wayland session $WAYLAND_DISPLAY, XWayland on $DISPLAY"
}

westonsession_stop()
{
    if [ -n "$westonsession_pid" ]; then
        kill "$westonsession_pid" 2>/dev/null || true
        wait "$westonsession_pid" 2>/dev/null || true
    fi
    westonsession_pid=
    [ -n "$westonsession_dir" ] && rm -rf "$westonsession_dir"
    westonsession_dir=
    unset XDG_RUNTIME_DIR WAYLAND_DISPLAY DISPLAY
    local saved
    for saved in "${westonsession_saved[@]}"; do
        export "${saved?}"
    done
    westonsession_saved=()
}
