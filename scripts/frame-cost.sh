#!/usr/bin/env bash
# Instructions per frame of the default flight (all 26 gauges placed, event
# log written, no trace), counted by callgrind inside the frame loop only
# (Panel::run_frame), and split into the gauges' own logic, the platform
# layer, GaugeSound, the event log and the rest of the host; then the floor,
# the same flight with no gauge placed (its clicks left out), as a ratio.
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

# Runs the scenario under callgrind; prints its frame count.
profile() {
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='tovrix::host::Panel::run_frame(bool)' \
    --callgrind-out-file="$work/$2.out" \
    "$build/bin/tovrix" run "$1" --events "$work/$2.jsonl" 2>"$work/valgrind.log" \
    || { cat "$work/valgrind.log" >&2; exit 1; }
  tail -n 1 "$work/$2.jsonl" | sed 's/^{"frame":\([0-9]*\),.*/\1/'
}

frames=$(profile scenarios/default_flight.json flight)
echo "default flight: $frames frames"
python3 scripts/frame_cost.py "$work/flight.out" "$frames" | tee "$work/flight.txt"

python3 - scenarios/default_flight.json "$work/floor.json" <<'PY'
import json, sys
flight = json.load(open(sys.argv[1]))
flight["gauges"] = []
flight["steps"] = [s for s in flight["steps"] if "click" not in s]
json.dump(flight, open(sys.argv[2], "w"))
PY
floor_frames=$(profile "$work/floor.json" floor)
python3 scripts/frame_cost.py "$work/floor.out" "$floor_frames" >"$work/floor.txt"
whole=$(awk '/^whole frame/ {gsub(",", "", $3); print $3}' "$work/flight.txt")
floor=$(awk '/^whole frame/ {gsub(",", "", $3); print $3}' "$work/floor.txt")
echo "floor (no gauge placed): $floor per frame; the whole panel is $(python3 -c "print(f'{$whole / max($floor, 1):.1f}')") times the floor"
