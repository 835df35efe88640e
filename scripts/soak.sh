#!/bin/sh
# The soak test: a headless server serves one bot for MINUTES (default 10)
# while scripts join, talk and leave in a loop, the operator sends events on
# standard input and the bot sends commands, with the anti-idle line every
# second. At the end the server's resident memory is within 1 MiB of its
# value after the first minute (after the first third of a run shorter than
# three minutes), no descriptor has leaked and every line the bot got was
# whole. Not part of ctest; .ci/run runs it for one minute.
set -eu
cd "$(dirname "$0")/.."
minutes="${1:-10}"
scripts/build.sh >/dev/null
ROBOTENV_SOAK_SECONDS=$((minutes * 60)) build/tests/e2e_tests --gtest_filter='Soak.*'
