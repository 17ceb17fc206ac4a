#!/usr/bin/env bash
# Makes the benchmark streams with ffmpeg (raw H.264 of testsrc2, 60 fps, no
# B-frames, about 8 Mbit/s, 120 frames) and runs the renderer benchmark on
# each under a private Xvfb with Mesa's software OpenGL, beside the decode
# time of `ffmpeg -threads 1 -benchmark` on the same stream.
#   bench/render/run_bench.sh [build-dir] [iterations]
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$top/build}"
iterations="${2:-60}"
cmake --build "$build" -j8 --target bench_render >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/qvxbench.XXXXXX")"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The program's settings must not touch the user's own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
for size in 720x1600 1080x2400; do
    stream="$work/$size.h264"
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=$size:rate=60" -frames:v 120 -pix_fmt yuv420p \
        -c:v libx264 -preset veryfast -bf 0 -g 60 -sc_threshold 0 \
        -b:v 8M -maxrate 8M -bufsize 8M -f h264 "$stream"
    echo "== $size"
    utime=$(ffmpeg -hide_banner -nostats -benchmark -threads 1 -f h264 -i "$stream" -f null - 2>&1 | sed -n 's/.*utime=\([0-9.]*\)s.*/\1/p')
    awk -v u="$utime" 'BEGIN { printf "ffmpeg -threads 1 decode: %.2f ms/frame (user time over 120 frames)\n", 1000 * u / 120 }'
    "$build/bench/render/bench_render" "$stream" "$iterations"
done
