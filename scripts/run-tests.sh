#!/usr/bin/env bash
# Builds what the tests run and runs every test inside a private D-Bus session, keyring and X
# display. The sanitizer builds run in scripts/run-sanitizer-tests.sh (make test-sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINDEL_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target orrindel_tests
scripts/with-keyring.sh scripts/with-display.sh ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
