#!/bin/sh
# Installs what is missing, builds the server alone and starts it. Arguments go
# to robotenv. Warnings stay warnings here: a newer compiler's warning must not
# keep anyone from starting the server (the test command treats them as errors).
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DROBOTENV_WERROR=OFF >/dev/null
cmake --build build -j "$(nproc)" --target robotenv
exec build/robotenv "$@"
