#!/usr/bin/env bash
# Runs a command with the accessibility bus (at-spi2-core) on the current D-Bus session, switched
# on, so Qt applications started by the command publish their windows to AT-SPI clients as they
# do for a screen reader. Needs a session bus (scripts/with-keyring.sh) and a display
# (scripts/with-display.sh). The bus launcher, its bus and the registry end with the command.
set -euo pipefail

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    echo "with-accessibility: no D-Bus session (run inside scripts/with-keyring.sh)" >&2
    exit 1
fi

launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    if [ -x "$candidate" ]; then
        launcher=$candidate
        break
    fi
done
if [ -z "$launcher" ]; then
    echo "with-accessibility: at-spi-bus-launcher is missing (install at-spi2-core)" >&2
    exit 1
fi

session_call() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        "org.freedesktop.DBus.$1" "string:$2" 2>/dev/null
}

launcher_pid=""
bus_address=""
cleanup() {
    # The registry lives on the accessibility bus, activated by that bus's daemon: end it first,
    # then the launcher, which ends its bus.
    if [ -n "$bus_address" ]; then
        registry_pid=$(dbus-send --bus="$bus_address" --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
            string:org.a11y.atspi.Registry 2>/dev/null | awk '/uint32/ { print $2 }') || true
        [ -n "${registry_pid:-}" ] && kill "$registry_pid" 2>/dev/null || true
        bus_pid=$(dbus-send --bus="$bus_address" --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
            string:org.freedesktop.DBus 2>/dev/null | awk '/uint32/ { print $2 }') || true
    fi
    if [ -n "$launcher_pid" ]; then
        kill "$launcher_pid" 2>/dev/null || true
        wait "$launcher_pid" 2>/dev/null || true
    fi
    # The launcher ends its bus daemon; make sure of it when the launcher could not.
    [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
    return 0
}
trap cleanup EXIT

"$launcher" --launch-immediately --a11y=1 >/dev/null 2>&1 &
launcher_pid=$!
for _ in $(seq 300); do
    if session_call NameHasOwner org.a11y.Bus | grep -q 'boolean true'; then
        bus_address=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress 2>/dev/null | awk -F'"' '/string/ { print $2 }') || true
        [ -n "$bus_address" ] && break
    fi
    if ! kill -0 "$launcher_pid" 2>/dev/null; then
        echo "with-accessibility: the accessibility bus launcher ended" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$bus_address" ]; then
    echo "with-accessibility: the accessibility bus did not start" >&2
    exit 1
fi
# Qt publishes its windows when the bus says accessibility is on; say so for every Qt
# application the command starts, also those that look before the property is read.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

status=0
"$@" || status=$?
exit $status
