#!/usr/bin/env bash
# Installs what is missing, builds (build/, and the fuzzing configuration in
# build-fuzz/), and runs every test with CTest, then each fuzz target for a
# short fixed time. Arguments go to both ctest runs (e.g. -L memcheck).
# Exits non-zero when any test fails.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/deps.sh"
qvx_install_missing
qvx_build "$top"
qvx_build_fuzz "$top"
status=0
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" "$@" || status=$?
# Each fuzz target runs for a fixed time from its seeds (label "fuzz"); a
# few at a time, each starts threads of its own.
jobs=$(nproc); [ "$jobs" -gt 6 ] && jobs=6
cd "$top/build-fuzz"
ctest --output-on-failure -j "$jobs" "$@" || status=$?
exit "$status"
