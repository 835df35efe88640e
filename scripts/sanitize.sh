#!/bin/sh
# Runs the tests under the sanitizers, each build in a directory of its own:
#   build-asan: every test, with AddressSanitizer and UndefinedBehaviorSanitizer;
#   build-tsan: the tests where threads meet (the script engine, the owner
#               queues and the end-to-end tests), with ThreadSanitizer.
# A report from any process, the servers that end-to-end tests start included,
# fails the run; reports are kept in build-*/sanitizer-reports/.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"

# Configures and builds directory $1 with sanitizer $2; empties its reports.
build() {
    cmake -S . -B "$1" -DROBOTENV_SANITIZE="$2" -DROBOTENV_WERROR=ON -DROBOTENV_BENCH=OFF >/dev/null
    cmake --build "$1" -j "$jobs"
    rm -rf "$1/sanitizer-reports"
    mkdir -p "$1/sanitizer-reports"
}

# Fails when directory $1 holds a report.
no_reports() {
    if [ -n "$(ls -A "$1/sanitizer-reports")" ]; then
        echo "sanitizer reports in $1/sanitizer-reports:" >&2
        cat "$1"/sanitizer-reports/* >&2
        exit 1
    fi
}

build build-asan address
reports="$PWD/build-asan/sanitizer-reports"
(
    cd build-asan
    export ASAN_OPTIONS="log_path=$reports/asan:detect_stack_use_after_return=1:strict_string_checks=1"
    export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
    ctest --output-on-failure -j "$jobs"
)
no_reports build-asan

build build-tsan thread
reports="$PWD/build-tsan/sanitizer-reports"
(
    cd build-tsan
    export TSAN_OPTIONS="log_path=$reports/tsan:halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/../tests/tsan.supp"
    ctest --output-on-failure -j "$jobs" -R '^(Engine\.|qt_owner_queue_test$)'
    ctest --output-on-failure -j "$jobs" -L 'e2e|fault' --no-tests=ignore
)
no_reports build-tsan
echo "sanitizers: no reports"
