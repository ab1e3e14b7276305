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
# KeePassXC's confirmations, answered in its own window one at a time.
scripts/with-keepassxc.sh --confirm ctest --test-dir build --output-on-failure --timeout 300 \
    -R KeychainConfirmation

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINDEL_WERROR=ON -DORRINDEL_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target orrindel_store_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L store
