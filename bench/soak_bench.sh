#!/usr/bin/env bash
# A long session in the viewer's main window: 50 recordings (10 folders of 5) played through
# with the continuing flow while a script changes the rate, seeks and switches the view, for
# MINUTES (30 by default, so that every recording plays). Prints the resident memory, threads
# and open files each minute, and the end's memory against the first recording's.
# Usage: bench/soak_bench.sh [build dir] [minutes] [frame size]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
minutes=${2:-30}
size=${3:-960}
source bench/common.sh
seconds=$((minutes * 60 / 50))
card="$data/soak-card-$size-$seconds"
if [ ! -d "$card" ]; then
  "$build/tools/tavrilo-gen" card "$card" --folders 10 --per-folder 5 --size "$size" \
    --seconds "$seconds" --scene street >&2
fi
printf 'soak: %s minutes over 50 recordings of %s s at %s x %s\n' "$minutes" "$seconds" "$size" "$size"
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
with_display "$build/bench/soak_bench" "$card" "$minutes"
