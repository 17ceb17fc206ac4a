#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/deps.sh"
qvx_install_missing
qvx_build "$top"
exec "$top/build/src/SolvaneStudio" "$@"
