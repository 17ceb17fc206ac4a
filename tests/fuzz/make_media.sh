#!/bin/sh
# Makes the small media the fuzz seeds are cut from, with Debian's ffmpeg
# command line, into the folder given. Kept tiny: libFuzzer's input size
# limit follows the largest seed.
#   h264_portrait.h264   baseline, 64x112, 4 frames, an IDR every 2
#   h264_landscape.h264  high profile with B-frames, 96x48, 6 frames
#   hevc_portrait.hevc   HEVC, 64x112, 4 frames
#   h264_fullrange.h264  full-range 4:2:0 (yuvj420p), 64x112, 2 frames
#   h264_422.h264        4:2:2 (high 4:2:2 profile), 64x48, 2 frames
#   hevc_10bit.hevc      10-bit HEVC (main 10), 64x112, 2 frames
#   tone.aac             ADTS AAC-LC, 44100 Hz stereo, 0.1 s of 440 Hz
#   silence.aac          ADTS AAC-LC, 44100 Hz stereo, 0.1 s of silence
#   tone48k.aac          ADTS AAC-LC, 48000 Hz stereo, 0.05 s
#   mono.aac             ADTS AAC-LC, 44100 Hz mono, 0.05 s
#   tone.pcm             48000 Hz s16le stereo, 0.05 s (the quick-mode stream)
set -eu
out="$1"
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
ff -f lavfi -i "testsrc2=size=64x112:rate=30" -frames:v 4 -c:v libx264 -profile:v baseline \
   -pix_fmt yuv420p -x264-params "keyint=2:min-keyint=2:scenecut=0:bframes=0" -f h264 h264_portrait.h264
ff -f lavfi -i "testsrc2=size=96x48:rate=30" -frames:v 6 -c:v libx264 -profile:v high \
   -pix_fmt yuv420p -x264-params "keyint=6:bframes=2" -f h264 h264_landscape.h264
ff -f lavfi -i "testsrc2=size=64x112:rate=30" -frames:v 4 -c:v libx265 -pix_fmt yuv420p \
   -x265-params "log-level=error:keyint=2:min-keyint=2:bframes=0" -f hevc hevc_portrait.hevc
ff -f lavfi -i "testsrc2=size=64x112:rate=30" -frames:v 2 -c:v libx264 -pix_fmt yuvj420p \
   -x264-params "keyint=2:bframes=0" -f h264 h264_fullrange.h264
ff -f lavfi -i "testsrc2=size=64x48:rate=30" -frames:v 2 -c:v libx264 -pix_fmt yuv422p \
   -x264-params "keyint=2:bframes=0" -f h264 h264_422.h264
ff -f lavfi -i "testsrc2=size=64x112:rate=30" -frames:v 2 -c:v libx265 -pix_fmt yuv420p10le \
   -x265-params "log-level=error:keyint=2:bframes=0" -f hevc hevc_10bit.hevc
ff -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 0.1 -ac 2 -c:a aac -b:a 64k -f adts tone.aac
ff -f lavfi -i "anullsrc=channel_layout=stereo:sample_rate=44100" -t 0.1 -c:a aac -b:a 64k -f adts silence.aac
ff -f lavfi -i "sine=frequency=1000:sample_rate=48000" -t 0.05 -ac 2 -c:a aac -b:a 64k -f adts tone48k.aac
ff -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 0.05 -ac 1 -c:a aac -b:a 32k -f adts mono.aac
ff -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 0.05 -ac 2 -f s16le -acodec pcm_s16le tone.pcm
