#!/usr/bin/env bash
# Builds and runs every test inside a private D-Bus session, keyring and X display: the main
# build, then the store under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINDEL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
scripts/with-keyring.sh scripts/with-display.sh ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINDEL_WERROR=ON -DORRINDEL_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target orrindel_store_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L store
