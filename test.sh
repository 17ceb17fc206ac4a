#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
# Exits non-zero when any test fails.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/deps.sh"
qvx_install_missing
qvx_build "$top"
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" "$@"
