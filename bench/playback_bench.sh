#!/usr/bin/env bash
# Playback of 1440 x 1440 and 2880 x 2880 H.264 recordings at 30 frames a second: open time,
# paused seek latency, untimed playback speed next to FFmpeg decoding the same file to nothing,
# and real-time playback through tavrilo-play (frames late). Usage: bench/playback_bench.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source bench/common.sh
for size in 1440 2880; do
  gen play-$size.MP4 --size $size --seconds 20 --no-audio
done
with_display "$build/bench/playback_bench" "$data/play-1440.MP4" "$data/play-2880.MP4"
# The first opening of a process to its first picture in the window, in seven processes: the
# medians of the engine's and of FFmpeg's opening and first decoded frame.
for size in 1440 2880; do
  runs=$(for run in 1 2 3 4 5 6 7; do
    with_display "$build/bench/playback_bench" --first-opening "$data/play-$size.MP4" | tail -1
  done)
  engine=$(echo "$runs" | cut -d' ' -f1 | sort -n | sed -n 4p)
  peer=$(echo "$runs" | cut -d' ' -f2 | sort -n | sed -n 4p)
  awk -v s="$size" -v e="$engine" -v f="$peer" 'BEGIN { printf "first opening of a process to its picture, %d x %d, median of 7: %.1f ms (FFmpeg open and first frame %.1f ms, ratio %.2f)\n", s, s, e, f, e / f }'
done
for size in 1440 2880; do
  f=$data/play-$size.MP4
  start=$(date +%s%N)
  ffmpeg -v error -threads 0 -i "$f" -f null - 
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n=300 -v s=$size \
    'BEGIN { printf "ffmpeg -f null, %d x %d: %8.1f frames/s\n", s, s, n / (ns / 1e9) }'
  echo "real time, $size x $size in a 722 x 406 window:"
  with_display "$build/tools/tavrilo-play" "$f" --view sphere --stats
done
