#!/bin/sh
# Runs every test with AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-asan/. (The server runs on one thread, scripts included, so there is
# nothing for ThreadSanitizer to watch.)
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

echo "sanitizers: no reports"
