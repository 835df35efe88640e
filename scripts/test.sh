#!/bin/sh
# Installs what is missing, builds and runs every test; then builds everything
# once more as a Release build, where the optimiser finds warnings of its own.
# Warnings are errors in both.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)")
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DROBOTENV_WERROR=ON -DROBOTENV_BENCH=ON >/dev/null
cmake --build build-release -j "$(nproc)"
