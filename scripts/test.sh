#!/usr/bin/env bash
# Builds Ferrulo and runs every test: a warning-free build with all tests, then all tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the engine's (threaded) tests under ThreadSanitizer, then
# the package checks (scripts/check-package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

run_suite() {
    local dir=$1
    shift
    echo "=== Configuring $dir"
    cmake -S . -B "$dir" -G Ninja -DFERRULO_WERROR=ON "$@" >/dev/null
    echo "=== Building $dir"
    cmake --build "$dir" -j "$jobs"
    echo "=== Testing $dir"
    ctest --test-dir "$dir" -j "$jobs" --timeout 900
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Leaks are checked in the engine; Qt's and fontconfig's process-lifetime caches would only add noise.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DFERRULO_SANITIZE=address,undefined

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DFERRULO_SANITIZE=thread -DFERRULO_WITH_GUI=OFF

# The desktop entry, the metainfo, the man pages and the Debian package, built from the first suite's tree.
scripts/check-package.sh build

echo "All test suites passed."
