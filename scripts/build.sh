#!/bin/sh
# Configures and builds robotenv into build/ (warnings are errors).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -DROBOTENV_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)"
