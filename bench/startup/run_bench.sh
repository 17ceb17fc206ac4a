#!/usr/bin/env bash
# Start-up benchmark: the time from process start to the main window shown,
# for Solvane Studio beside a minimal Qt widget program, on a private X
# server, in the same run. Goal: at most 2 times the minimal program.
#   bench/startup/run_bench.sh [build-dir] [runs]
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
runs="${2:-15}"
cmake --build "$build" -j8 --target bench_startup >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/qvxbench.XXXXXX")"
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# The program's settings, logs and lock must not touch the user's own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
       XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/SolvaneStudio/QVX/config"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
# A bridge that answers at once, so no real adb server is started.
printf '[common]\nAdbPath=/bin/true\n' > "$XDG_DATA_HOME/SolvaneStudio/QVX/config/config.ini"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1

echo "Start-up to the main window mapped, $runs runs each (ratio: over the minimal program)"
"$build/bench/startup/bench_startup" "$runs" \
    "Minimal Qt Widget" "$build/bench/startup/bench_startup_minimal" \
    "Minimal Qt Widget, linked" "$build/bench/startup/bench_startup_minimal_linked" \
    "Solvane Studio:Main" "$build/src/SolvaneStudio"
