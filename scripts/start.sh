#!/bin/sh
# Installs what is missing, builds and starts the server. Arguments go to robotenv.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
exec build/robotenv "$@"
