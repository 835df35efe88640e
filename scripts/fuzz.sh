#!/bin/sh
# Builds the fuzz targets with clang into build-fuzz/ and runs each for
# SECONDS (default 60), one after the other. Inputs that found new paths are
# kept in build-fuzz/corpus/<target>/; an input that broke an invariant or
# crashed is left in build-fuzz/findings/<target>/ and fails the run.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/deps.sh clang-14 libclang-rt-14-dev llvm-14
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DROBOTENV_FUZZ=ON \
    -DROBOTENV_WERROR=ON -DROBOTENV_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
status=0
for seeds in fuzz/corpus/*/; do
    name=$(basename "$seeds")
    target=build-fuzz/fuzz_$name
    [ -x "$target" ] || continue
    work=build-fuzz/corpus/$name
    findings=build-fuzz/findings/$name/
    log=build-fuzz/fuzz_$name.log
    mkdir -p "$work" "$findings"
    dict=""
    [ -f "fuzz/$name.dict" ] && dict="-dict=fuzz/$name.dict"
    if "$target" $dict -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings" "$work" "$seeds" >"$log" 2>&1; then
        echo "fuzz_$name: ${seconds}s, $(grep -E '^#[0-9]+.*DONE' "$log" | tail -1)"
    else
        echo "fuzz_$name: FINDING (input in $findings, log in $log)"
        grep -E -A12 'invariant broken|ERROR:' "$log" | head -40
        status=1
    fi
done
exit $status
