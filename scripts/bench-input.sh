#!/bin/sh
# The CPU time a headless server spends on operator input that holds no line
# feed, for each size in MiB given (default 16 64 256): the input is a file,
# read until its end, and the server is ended once it has said what it made
# of the one long line. Prints "SIZE_MIB CPU_SECONDS" a line.
# Usage: scripts/bench-input.sh [ROBOTENV] [SIZE_MIB...]
set -eu
cd "$(dirname "$0")/.."
robotenv=${1:-build/robotenv}
[ $# -gt 0 ] && shift
sizes=${*:-16 64 256}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)
for size in $sizes; do
    head -c "$((size * 1024 * 1024))" /dev/zero | tr '\0' a >"$work/input"
    rm -f "$work/err"
    "$robotenv" --headless --port 0 <"$work/input" >"$work/out" 2>"$work/err" &
    pid=$!
    # The one long line is taken at the input's end: its hint follows.
    while [ ! -s "$work/err" ] && kill -0 "$pid" 2>/dev/null; do
        sleep 0.2
    done
    # utime and stime, the 14th and 15th fields of the process's stat line.
    cpu=$(awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$pid/stat")
    kill "$pid"
    wait "$pid" || true
    echo "$size $cpu"
done
