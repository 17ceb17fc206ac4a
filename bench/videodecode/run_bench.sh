#!/usr/bin/env bash
# Makes the benchmark streams with ffmpeg (raw H.264, 60 fps, no B-frames,
# about 8 Mbit/s, scene-cut detection off, 600 frames) and runs the decode
# benchmark on each, beside `ffmpeg -threads 1 -f h264 -i STREAM -f null -`.
#   bench/videodecode/run_bench.sh [build-dir]
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$top/build}"
cmake --build "$build" -j5 --target bench_videodecode >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/qvxbench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The program's settings must not touch the user's own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
for size in 720x1600 1080x2400; do
    stream="$work/$size.h264"
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=$size:rate=60" -frames:v 600 -pix_fmt yuv420p \
        -c:v libx264 -preset veryfast -bf 0 -g 60 -sc_threshold 0 \
        -b:v 8M -maxrate 8M -bufsize 8M -f h264 "$stream"
    echo "== $size ($(du -k "$stream" | cut -f1) KiB)"
    "$build/bench/videodecode/bench_videodecode" "$stream" 3
done
