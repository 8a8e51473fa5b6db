#!/usr/bin/env bash
# Peak resident memory of real-time playback at x1, 1440 x 1440 and 2880 x 2880, 20 s: the
# viewer's main window (its map's web pages run in processes of their own, not counted),
# tavrilo-play, and mpv showing the same file in a window of the same size on the same
# software renderer, all measured in this run; ratios to mpv. KEPT_MB, when given, bounds the
# frames kept while playing instead of the default. mpv is installed for this only.
# Usage: bench/memory_bench.sh [build dir] [KEPT_MB]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
kept=${2:-}
source bench/common.sh
command -v mpv >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  --no-install-recommends mpv >/dev/null
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# mpv gives up without a sound output: PulseAudio's null output stands in, as in the tests.
pulseaudio --start --exit-idle-time=-1 >/dev/null 2>&1 || true
# peak COMMAND...: the command's peak resident memory in MiB.
peak() {
  local times
  times=$(mktemp)
  /usr/bin/time -o "$times" -f "%M" "$@" >/dev/null 2>&1 || true
  # The last line: time writes the command's failure above it.
  tail -1 "$times" | awk '{ printf "%.1f", $1 / 1024 }'
  rm -f "$times"
}
for size in 1440 2880; do
  card=$data/memory-card-$size
  [ -d "$card" ] || "$build/tools/tavrilo-gen" card "$card" --folders 1 --per-folder 1 \
    --size "$size" --seconds 20 >&2
  f=$(find "$card" -name '*.MP4' -size +1M | head -1)  # not the card's damaged one
  echo "$size x $size, 20 s at 30 frames a second${kept:+, KEPT_MB=$kept}:"
  mpv=$(with_display bash -c "$(declare -f peak); peak mpv --no-config --vo=gpu \
    --gpu-context=x11egl --gpu-sw=yes --geometry=722x406 --no-border --really-quiet '$f'")
  play=$(with_display bash -c "$(declare -f peak); peak '$build/tools/tavrilo-play' '$f' \
    --view sphere ${kept:+--kept-mb $kept}")
  awk -v p="$play" -v m="$mpv" 'BEGIN {
    printf "  mpv --vo=gpu, software GL: peak %.1f MiB\n", m
    printf "  tavrilo-play, sphere view: peak %.1f MiB (%.2f of mpv)\n", p, p / m }'
  window=$(with_display "$build/bench/memory_bench" "$card" 18 $kept)
  echo "$window"
  awk -v w="$(echo "$window" | sed -n 's/.*peak \([0-9.]*\) MiB.*/\1/p')" -v m="$mpv" \
    'BEGIN { if (w > 0) printf "  main window: %.2f of mpv\n", w / m }'
done
