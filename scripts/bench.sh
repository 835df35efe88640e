#!/bin/sh
# Installs what is missing, builds robotenv and the benchmarks in Release mode
# into build-release/ and runs them: the receive path in-process, the suite
# runner's folder scan at three sizes, the runner against examples/ping_bot.py
# beside its floor, then every loopback scenario against robotenv and the
# floor, alternating. The table goes to
# standard output, progress to standard error. Arguments go to load_client
# (for instance --repeat 5 or --rounds 50000).
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DROBOTENV_WERROR=ON -DROBOTENV_BENCH=ON >/dev/null
cmake --build build-release -j "$(nproc)" --target robotenv floor_server load_client receive_bench \
    suite_bench folder_scan_bench >&2
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
status=0
build-release/bench/receive_bench --rows="$rows" >&2 || status=$?
build-release/bench/folder_scan_bench --rows "$rows" >&2 || status=$?
suite=0
build-release/bench/suite_bench --robotenv build-release/robotenv --bot examples/ping_bot.py \
    --rows "$rows" || suite=$?
build-release/bench/load_client --robotenv build-release/robotenv \
    --floor build-release/bench/floor_server --rows "$rows" "$@"
[ "$status" -eq 0 ] ||
    echo "bench.sh: FAIL: the receive path allocates on the heap, or a cost grows faster than its input (rows marked MISS)" >&2
if [ "$suite" -ne 0 ]; then
    echo "bench.sh: FAIL: a run of the suite benchmark failed (see above)" >&2
    status=$suite
fi
exit "$status"
