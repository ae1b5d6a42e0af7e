#!/usr/bin/env bash
# Builds everything and runs every test: the pages' tests, then the native tests in a normal
# build and under AddressSanitizer + UndefinedBehaviorSanitizer and ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

bash scripts/build-ui.sh
(cd ui && npm test --silent)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
export GSETTINGS_BACKEND=memory

# run_suite NAME "CTEST ARGUMENTS" CMAKE ARGUMENTS...
run_suite() {
    local name=$1 ctest_arguments=$2
    shift 2
    echo "== native tests: $name"
    bash scripts/build-native.sh "$name" "$@" | grep -vE '^\[[0-9]+/[0-9]+\]' || true
    test -f "build/$name/CTestTestfile.cmake"
    # shellcheck disable=SC2086
    ctest --test-dir "build/$name" --output-on-failure -j "$(nproc)" $ctest_arguments
}

run_suite release "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The journeys through the real pages run once, in the normal build.
run_suite asan "-LE pages" -DCMAKE_BUILD_TYPE=Debug -DTERMWICK_SANITIZE=address,undefined
# GTK and WebKitGTK are not built for ThreadSanitizer: the windows' tests run in the two above.
run_suite tsan "-LE window" -DCMAKE_BUILD_TYPE=Debug -DTERMWICK_SANITIZE=thread

echo "== the Debian package: built, checked, installed, started and removed"
package=$(bash scripts/package.sh | tail -n 1)
/usr/bin/python3 tests/packaging/install_test.py "$package" build/release/src/termwick

echo "== fuzzing the command arguments"
CC=clang CXX=clang++ bash scripts/build-native.sh fuzz -DCMAKE_BUILD_TYPE=Debug \
    -DTERMWICK_SANITIZE=address,undefined -DTERMWICK_FUZZ=ON --target arguments_fuzz \
    | grep -vE '^\[[0-9]+/[0-9]+\]' || true
ctest --test-dir build/fuzz --output-on-failure -R '^arguments_fuzz$'
