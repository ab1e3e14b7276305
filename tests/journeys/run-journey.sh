#!/usr/bin/env bash
# Runs one journey script in a session of its own: a private D-Bus session with an unlocked
# keyring and a temporary home, a private X display with a window manager, and the
# accessibility bus. Journeys never share a keyring, a display or an application, so they may run
# side by side and beside the other tests.
# Usage: run-journey.sh [--keepassxc] BUILD_DIR SCRIPT [ARGS...]
# --keepassxc: the keyring is KeePassXC's Secret Service (scripts/with-keepassxc.sh) instead of
# gnome-keyring. A journey named *_at_WIDTHxHEIGHT.py runs on a screen of that size.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../../scripts"
keyring="$scripts/with-keyring.sh"
if [ "${1:-}" = --keepassxc ]; then
    keyring="$scripts/with-keepassxc.sh"
    shift
fi
build=$(cd "$1" && pwd)
script=$2
shift 2
if [[ $(basename "$script") =~ _at_([0-9]+x[0-9]+)\.py$ ]]; then
    export ORRINDEL_SCREEN_SIZE=${BASH_REMATCH[1]}
fi
# The Debian interpreter: its site packages hold the AT-SPI bindings.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
export ORRINDEL_BUILD_DIR="$build"
exec env -u ORRINDEL_IN_TEST_SESSION -u DISPLAY -u WAYLAND_DISPLAY \
    "$keyring" "$scripts/with-display.sh" "$scripts/with-accessibility.sh" \
    "$python" "$script" "$@"
