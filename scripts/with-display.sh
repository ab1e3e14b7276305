#!/usr/bin/env bash
# Runs a command with a private X display: Xvfb with a small window manager (openbox), so that
# focus and default buttons behave as on a desktop. DISPLAY is set for the command; both servers
# end with it, also when it fails. Used by the test run; any command can be wrapped.
# ORRINDEL_SCREEN_SIZE (WIDTHxHEIGHT, such as 1440x900) chooses the screen's size; 1280x1024
# without it.
set -euo pipefail

size=${ORRINDEL_SCREEN_SIZE:-1280x1024}
if ! [[ $size =~ ^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}$ ]]; then
    echo "with-display: ORRINDEL_SCREEN_SIZE is $size, not WIDTHxHEIGHT" >&2
    exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orrindel-display.XXXXXX")
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients. A key never
# repeats by itself: on a busy machine the display may take a key's release only after the
# repeat delay, and a typed letter would come twice.
mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset -ardelay 60000 \
    3>"$scratch/displayfd" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
if ! read -r -t 60 display <"$scratch/displayfd" || [ -z "$display" ]; then
    echo "with-display: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY

# The window manager gives the keyboard back to a window when a sheet above it closes, and places
# a window the application doesn't, as on a desktop. Its settings are its own defaults: an empty
# file it can read, so that it shows no window of its own complaining about them.
printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"/>\n' >"$scratch/rc.xml"
openbox --sm-disable --config-file "$scratch/rc.xml" >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
# openbox owns the WM_S0 selection once it manages the screen.
for _ in $(seq 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "with-display: openbox ended:" >&2
        cat "$scratch/openbox.log" >&2
        exit 1
    fi
    sleep 0.1
done

status=0
"$@" || status=$?
exit $status
