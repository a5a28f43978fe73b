#!/usr/bin/env bash
# Instructions per frame of the default flight (all 26 gauges placed, event
# log written, no trace), counted by callgrind inside the frame loop only
# (Panel::run_frame), and split into the gauges' own logic, the platform
# layer, GaugeSound, the event log and the rest of the host.
#
#   scripts/frame-cost.sh [BUILD_DIR]     default build-cost (RelWithDebInfo)
#
# Instruction counts repeat exactly from run to run, unlike times.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-cost}
if [[ ! -x $build/bin/tovrix ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOVRIX_BUILD_TESTS=OFF -DTOVRIX_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" --target tovrix TOVRIX TOVRIX_PNLFLD GaugeSound >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --collect-atstart=no --toggle-collect='tovrix::host::Panel::run_frame(bool)' \
  --callgrind-out-file="$work/callgrind.out" \
  "$build/bin/tovrix" run scenarios/default_flight.json --events "$work/events.jsonl" 2>"$work/valgrind.log" \
  || { cat "$work/valgrind.log" >&2; exit 1; }
frames=$(tail -n 1 "$work/events.jsonl" | sed 's/^{"frame":\([0-9]*\),.*/\1/')
echo "default flight: $frames frames"
python3 scripts/frame_cost.py "$work/callgrind.out" "$frames"
