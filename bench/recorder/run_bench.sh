#!/usr/bin/env bash
# Makes a 1080x2400 test stream of one second at 60 fps (raw H.264, as the
# phone sends) and runs the recorder benchmark on it: 20 s recorded from a
# 60 fps and from a 30 fps phone, each beside the ffmpeg command line
# encoding the same frames and sound with the same filters and settings.
#   bench/recorder/run_bench.sh [build-dir] [seconds]
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$top/build}"
seconds="${2:-20}"
cmake --build "$build" -j8 --target bench_recorder >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/qvxrecbench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The program's settings and watermark must not touch the user's own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
stream="$work/1080x2400.h264"
ffmpeg -v error -y -f lavfi -i "testsrc2=size=1080x2400:rate=60" -frames:v 60 -pix_fmt yuv420p \
    -c:v libx264 -preset veryfast -bf 0 -g 60 -sc_threshold 0 -b:v 8M -maxrate 8M -bufsize 8M -f h264 "$stream"
echo "machine: $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/recorder/bench_recorder" "$stream" "$work" "$seconds"
