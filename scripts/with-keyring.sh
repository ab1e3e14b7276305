#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring
# and a temporary home, so tests never touch the user's own keyring.
set -euo pipefail

if [ "${ORRINDEL_IN_TEST_SESSION:-}" != 1 ]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/orrindel-test-session.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch"/{home,config,data,cache,runtime}
    chmod 700 "$scratch"/runtime
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
    export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
    export ORRINDEL_IN_TEST_SESSION=1
    dbus-run-session -- "$0" "$@"
    exit $?
fi

# Inside the session: start the keyring with a throwaway password, unlocked.
eval "$(printf 'orrindel-test' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
# The daemon claims its bus name a moment after it returns: wait for it (at most a minute, on a
# busy machine), so the first client does not find the keyring missing; say so when it never came.
keyring_ready=""
for _ in $(seq 600); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'; then
        keyring_ready=1
        break
    fi
    sleep 0.1
done
if [ -z "$keyring_ready" ]; then
    echo "with-keyring: the keyring daemon did not appear on the session bus; keyring tests will fail" >&2
fi
# The daemon prints no pid: ask the bus who owns the name, and end that daemon on the way out,
# also when the command fails.
keyring_pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
    awk '/uint32/ { print $2 }') || true
trap '[ -n "${keyring_pid:-}" ] && kill "$keyring_pid" 2>/dev/null || true' EXIT
status=0
"$@" || status=$?
# Tests that fail together because the shared daemon died should say so.
if [ -n "${keyring_pid:-}" ] && ! kill -0 "$keyring_pid" 2>/dev/null; then
    echo "with-keyring: the keyring daemon of the test session ended during the run" >&2
fi
exit $status
