#!/usr/bin/env bash
# Runs a command inside a private D-Bus session whose Secret Service is KeePassXC, with a temporary
# home, like with-keyring.sh does with gnome-keyring: a throwaway database made from
# scripts/keepassxc/database.xml (its root group offered to Secret Service clients), opened and
# unlocked by KeePassXC on an X display of its own, so that its window never takes the focus from
# the windows of the command. KeePassXC ends with the command, also when it fails.
#
#   scripts/with-keepassxc.sh [--confirm] command [args...]
#
# --confirm keeps KeePassXC's confirmations on (before a client reads an item, and before it
# deletes one); without it both are off. The command finds KeePassXC's display in
# ORRINDEL_KEEPASSXC_DISPLAY and the confirmation setting in ORRINDEL_KEEPASSXC_CONFIRM.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${ORRINDEL_IN_TEST_SESSION:-}" != 1 ]; then
    confirm=false
    if [ "${1:-}" = --confirm ]; then
        confirm=true
        shift
    fi
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/orrindel-test-session.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch"/{home,config,data,cache,runtime}
    chmod 700 "$scratch"/runtime
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
    export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
    export ORRINDEL_IN_TEST_SESSION=1 ORRINDEL_KEEPASSXC_CONFIRM="$confirm"
    status=0
    dbus-run-session -- "$0" "$@" || status=$?
    exit $status
fi

# Inside the session.
state="$XDG_RUNTIME_DIR/keepassxc"
mkdir -m 700 "$state"
database="$state/orrindel-test.kdbx"
password=orrindel-test
mkdir -p "$XDG_CONFIG_HOME/keepassxc"
sed "s/@CONFIRM@/${ORRINDEL_KEEPASSXC_CONFIRM:-false}/" "$here/keepassxc/keepassxc.ini" \
    >"$XDG_CONFIG_HOME/keepassxc/keepassxc.ini"
if ! printf '%s\n%s\n' "$password" "$password" |
    keepassxc-cli import -q -p -t 100 "$here/keepassxc/database.xml" "$database" \
        >"$state/import.log" 2>&1; then
    echo "with-keepassxc: keepassxc-cli could not make the test database:" >&2
    cat "$state/import.log" >&2
    exit 1
fi

# KeePassXC reads the password from its standard input; the display script passes that on.
printf '%s\n' "$password" |
    "$here/with-display.sh" sh -c 'echo "$DISPLAY" >"$1/display"; echo $$ >"$1/pid"
        exec keepassxc --pw-stdin "$2"' sh "$state" "$database" >"$state/keepassxc.log" 2>&1 &
display_pid=$!
keepassxc_pid=""

stop() {
    [ -n "$keepassxc_pid" ] || keepassxc_pid=$(cat "$state/pid" 2>/dev/null || true)
    if [ -n "$keepassxc_pid" ] && kill "$keepassxc_pid" 2>/dev/null; then
        # It ends within moments: it saves the throwaway database on the way out (AutoSaveOnExit)
        # rather than ask whether to. One that hangs is ended for good after 30 seconds.
        local until=$((SECONDS + 30))
        while [ "$SECONDS" -lt "$until" ]; do
            kill -0 "$keepassxc_pid" 2>/dev/null || break
            sleep 0.1
        done
        # Only one still there: once ended, its number may be another program's.
        if kill -0 "$keepassxc_pid" 2>/dev/null; then
            kill -KILL "$keepassxc_pid" 2>/dev/null || true
        fi
    fi
    # The display script ends with KeePassXC and takes its X server along.
    wait "$display_pid" 2>/dev/null || true
}
trap stop EXIT

# Ready once the database is open and unlocked. KeePassXC takes the bus name, then offers the
# database's collection under the default alias while the database is still locked, and unlocks it
# only later; a client that comes in between is told the keyring is locked. So the collection must
# read as unlocked and answer a search before the command starts; on a busy machine all of this
# takes seconds. Every call is made with auto-start off: D-Bus activation would start another
# keyring in KeePassXC's place (busctl's get-property ignores that setting, hence Properties.Get).
secrets() {
    busctl --user --auto-start=no --timeout=10 call org.freedesktop.secrets "$@" 2>/dev/null
}
# Prints what still keeps the database from clients, or nothing once it is ready.
not_ready() {
    local alias locked
    alias=$(secrets /org/freedesktop/secrets org.freedesktop.Secret.Service ReadAlias s default |
        awk '{ print $2 }' | tr -d '"') || true
    if [ -z "$alias" ] || [ "$alias" = / ]; then
        echo "no collection under the default alias"
        return
    fi
    locked=$(secrets "$alias" org.freedesktop.DBus.Properties Get ss \
        org.freedesktop.Secret.Collection Locked) || true
    if [ "$locked" != "v b false" ]; then
        echo "its collection $alias is locked (Locked: ${locked:-no answer})"
        return
    fi
    if ! secrets "$alias" org.freedesktop.Secret.Collection SearchItems 'a{ss}' 0 >/dev/null; then
        echo "its collection $alias does not answer a search"
    fi
}
waiting="KeePassXC has not started"
deadline=$((SECONDS + 90))
while [ "$SECONDS" -lt "$deadline" ]; do
    waiting=$(not_ready)
    if [ -z "$waiting" ] || ! kill -0 "$display_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [ -n "$waiting" ]; then
    if kill -0 "$display_pid" 2>/dev/null; then
        echo "with-keepassxc: KeePassXC did not offer the unlocked test database within 90" \
            "seconds ($waiting):" >&2
    else
        echo "with-keepassxc: KeePassXC ended before it offered the unlocked test database" \
            "($waiting):" >&2
    fi
    cat "$state/keepassxc.log" >&2
    exit 1
fi
keepassxc_pid=$(cat "$state/pid")
ORRINDEL_KEEPASSXC_DISPLAY=$(cat "$state/display")
export ORRINDEL_KEEPASSXC_DISPLAY

status=0
"$@" || status=$?
if ! kill -0 "$keepassxc_pid" 2>/dev/null; then
    echo "with-keepassxc: KeePassXC ended during the run" >&2
    cat "$state/keepassxc.log" >&2
elif [ "$status" != 0 ] && [ -s "$state/keepassxc.log" ]; then
    echo "with-keepassxc: the command failed; KeePassXC's output:" >&2
    cat "$state/keepassxc.log" >&2
fi
exit $status
