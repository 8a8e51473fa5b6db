#!/usr/bin/env bash
# Exporting 30 s of a 1440 x 1440 recording to 1280 x 720 next to FFmpeg doing the same
# reframing from the command line on the same file in the same run: its v360 filter from the
# fisheye to a flat (rectilinear) picture with the sphere view's field of view (60 degrees high,
# 91.6 wide at 16:9), the same encoder settings (libx264 veryfast, CRF 20, yuv420p) and the
# sound as AAC. Also our flat view (the lens's circle as it is). Prints the seconds, the
# pictures a second and the ratios.
# Usage: bench/export_bench.sh [build dir]   (starts Xvfb when there is none)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source bench/common.sh
gen export-1440.MP4 --size 1440 --seconds 30
in="$data/export-1440.MP4"
out="$data/export-out"
mkdir -p "$out"
rm -f "$out"/*.mp4

seconds() {  # seconds COMMAND...: wall time of the command, to the millisecond
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' 
}

ours_sphere=$(seconds with_display "$build/tools/tavrilo-cli" export "$in" --from 0 --to 30 \
  --view sphere --pitch -30 -o "$out/ours-sphere.mp4")
ours_flat=$(seconds with_display "$build/tools/tavrilo-cli" export "$in" --from 0 --to 30 \
  --view flat -o "$out/ours-flat.mp4")
ffmpeg_v360=$(seconds ffmpeg -v error -y -i "$in" -t 30 \
  -vf "v360=input=fisheye:output=flat:ih_fov=190:iv_fov=190:h_fov=91.6:v_fov=60:pitch=-60:w=1280:h=720" \
  -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -c:a aac -b:a 64k "$out/ffmpeg-v360.mp4")

frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
  -of csv=p=0 "$out/ours-sphere.mp4")
printf 'export of 30 s at 1440 x 1440 to 1280 x 720 (%s pictures), on %s cores\n' "$frames" "$(nproc)"
awk -v f="$frames" -v s="$ours_sphere" -v l="$ours_flat" -v v="$ffmpeg_v360" 'BEGIN {
  row("tavrilo sphere view", s); row("tavrilo flat view", l); row("ffmpeg v360 fisheye->flat", v)
  printf "  speed against ffmpeg: sphere %.2f x, flat %.2f x\n", v / s, v / l
}
function row(name, t) {
  printf "  %-28s %6.2f s  %6.1f pictures/s  %5.2f x real time\n", name, t, f / t, 30 / t
}' 
