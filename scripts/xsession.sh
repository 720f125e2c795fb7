# A private X session for tests and headless runs: Xvfb, a window manager and an XEmbed tray host.
# Source it, then call xsession_start; xsession_stop ends everything it started.
xsession_pids=()

xsession_start()
{
    local display_number
    for display_number in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ] || break
    done
    xsession_display_before=${DISPLAY-}
    export DISPLAY=":$display_number"
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xsession_pids+=($!)
    local tries=0
    until xdpyinfo >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -gt 100 ] && { echo "Xvfb did not start on $DISPLAY" >&2; return 1; }
        sleep 0.1
    done
    icewm >/dev/null 2>&1 &
    xsession_pids+=($!)
    trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 >/dev/null 2>&1 &
    xsession_pids+=($!)
    sleep 1
    echo "X session on $DISPLAY"
}

xsession_stop()
{
    local pid
    for pid in "${xsession_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    xsession_pids=()
    # Later steps must not reach for a display that is gone.
    if [ -n "${xsession_display_before-}" ]; then
        export DISPLAY=$xsession_display_before
    else
        unset DISPLAY
    fi
}
