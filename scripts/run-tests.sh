#!/usr/bin/env bash
# Builds what the tests run and runs every test inside a private D-Bus session, keyring and X
# display; the keyring's tests again on KeePassXC's Secret Service, with its confirmations off and
# then on; then the store under ThreadSanitizer. The sanitizer builds of the application run in
# scripts/run-sanitizer-tests.sh (make test-sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINDEL_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target orrindel_tests
scripts/with-keyring.sh scripts/with-display.sh ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# The store's contracts, the keychain's own tests, and the windows' tests that write to the keyring
# and read it back through kelto, on KeePassXC. The process tests start gnome-keyring sessions of
# their own; the journeys start KeePassXC themselves where they need it.
scripts/with-keepassxc.sh scripts/with-display.sh ctest --test-dir build --output-on-failure \
    -j "$jobs" --timeout 300 -R 'Keychain|Keyring|TransferEndToEnd' \
    -E 'KeychainProcesses|KeychainConfirmation'
# KeePassXC's confirmations, answered in its own window one at a time. KeePassXC with
# confirmations on now and then ends at the session's first request (the keyring then reads as
# gone before any prompt is raised): such a run is tried again, at most three times in all.
for attempt in 1 2 3; do
    if scripts/with-keepassxc.sh --confirm ctest --test-dir build --output-on-failure \
        --timeout 300 -R KeychainConfirmation; then
        break
    fi
    if [ "$attempt" = 3 ]; then
        exit 1
    fi
    echo "run-tests: the KeePassXC confirmation run failed; trying it again in a new session" >&2
done

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINDEL_WERROR=ON -DORRINDEL_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target orrindel_store_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L store
