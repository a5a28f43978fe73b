#!/usr/bin/env bash
# The frame-cost guard: instructions per frame of the default flight (all 26
# gauges placed, event log written, no trace), counted by callgrind inside
# the frame loop only (Panel::run_frame), split into the gauges' own logic,
# the platform layer, GaugeSound, the event log and the rest of the host.
# Fails when the whole frame exceeds the limit. With --floor, also the floor:
# the same flight with no gauge placed (its clicks left out), as a ratio.
#
#   scripts/frame-cost.sh [--floor] [--limit N]     limit 10,000 unless given
#
# Builds the cost preset (build-cost, RelWithDebInfo, only the program, both
# modules and GaugeSound). Instruction counts repeat exactly from run to run
# of one binary, unlike times, so the limit is a plain comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=10000
floor=false
while [[ $# -gt 0 ]]; do
  case $1 in
    --floor) floor=true; shift ;;
    --limit) limit=$2; shift 2 ;;
    *) echo "usage: scripts/frame-cost.sh [--floor] [--limit N]" >&2; exit 2 ;;
  esac
done
build=build-cost
cmake --preset cost >/dev/null
cmake --build --preset cost >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the scenario under callgrind, the event log on standard output (so
# without the table, whose record would be counted in the frame); prints its
# frame count.
profile() {
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='tovrix::host::Panel::run_frame(bool)' \
    --callgrind-out-file="$work/$2.out" \
    "$build/bin/tovrix" run "$1" --events - >"$work/$2.jsonl" 2>"$work/valgrind.log" \
    || { cat "$work/valgrind.log" >&2; exit 1; }
  tail -n 1 "$work/$2.jsonl" | sed 's/^{"frame":\([0-9]*\),.*/\1/'
}
whole_of() { awk '/^whole frame/ {gsub(",", "", $3); print $3}' "$1"; }

frames=$(profile scenarios/default_flight.json flight)
echo "default flight: $frames frames"
python3 scripts/frame_cost.py "$work/flight.out" "$frames" | tee "$work/flight.txt"
whole=$(whole_of "$work/flight.txt")

if $floor; then
  python3 - scenarios/default_flight.json "$work/floor.json" <<'PY'
import json, sys
flight = json.load(open(sys.argv[1]))
flight["gauges"] = []
flight["steps"] = [s for s in flight["steps"] if "click" not in s]
json.dump(flight, open(sys.argv[2], "w"))
PY
  floor_frames=$(profile "$work/floor.json" floor)
  python3 scripts/frame_cost.py "$work/floor.out" "$floor_frames" >"$work/floor.txt"
  floor_whole=$(whole_of "$work/floor.txt")
  echo "floor (no gauge placed): $floor_whole per frame; the whole panel is" \
    "$(python3 -c "print(f'{$whole / max($floor_whole, 1):.1f}')") times the floor"
fi

if [[ -z $whole ]] || ((whole > limit)); then
  echo "frame cost: the whole-panel frame takes ${whole:-an unknown number of} instructions, over the limit of $limit" >&2
  exit 1
fi
echo "frame cost: $whole instructions per frame, within the limit of $limit"
