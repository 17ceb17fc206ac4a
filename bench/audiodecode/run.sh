#!/bin/sh
# Runs the audio benchmark beside the ffmpeg command line on the same sound.
# Usage: bench/audiodecode/run.sh [build folder]
set -eu
build="${1:-build}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ffmpeg -hide_banner -loglevel error -f lavfi -i "sine=f=440:r=44100" -ac 2 -t 20 \
    -c:a aac -b:a 128k -f adts "$tmp/a.aac"
"$build/bench/audiodecode/bench_audiodecode" "$tmp/a.aac" 2>/dev/null
echo "ffmpeg command line, same file:"
ffmpeg -hide_banner -benchmark -i "$tmp/a.aac" -f null - 2>&1 | grep -E "bench:" || true
