#!/usr/bin/env bash
# The tests under the sanitizers, each build in a folder of its own with only the test programs
# it runs, inside a private D-Bus session, keyring and X display:
# - build-asan: AddressSanitizer with UndefinedBehaviorSanitizer and leak checking, over the core's,
#   the application model's and the widgets' tests;
# - build-tsan: ThreadSanitizer over the store's and the application model's tests (the model runs
#   work on threads: the background runner, launch work, backups, the password check).
set -euo pipefail
# JOBS sets how many compilers and tests run at once (default: one per processor).
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
here=$(pwd)

phase() { echo "run-sanitizer-tests: $1 took $SECONDS s" >&2; SECONDS=0; }
SECONDS=0

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINDEL_WERROR=ON -DORRINDEL_ASAN=ON >/dev/null
cmake --build build-asan -j "$jobs" --target orrindel_store_tests orrindel_backup_tests \
    orrindel_files_tests orrindel_platform_tests orrindel_model_tests orrindel_widgets_tests \
    orrindel_keyboard_tests orrindel_desktop_tests
phase "the AddressSanitizer build"
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0" \
    LSAN_OPTIONS="suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    scripts/with-keyring.sh scripts/with-display.sh \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 \
    -L 'store|backup|files|platform|app|widgets' -E '^Gallery\.|^Install\.|_NOT_BUILT$'
phase "the AddressSanitizer tests"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINDEL_WERROR=ON -DORRINDEL_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target orrindel_store_tests orrindel_model_tests
phase "the ThreadSanitizer build"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/sanitizers/tsan.supp" \
    scripts/with-keyring.sh ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600 \
    -L 'store|app' -E '_NOT_BUILT$'
phase "the ThreadSanitizer tests"
