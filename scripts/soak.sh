#!/usr/bin/env bash
# Soak of the main job: HOURS (default 10) simulated hours with the audio
# track, beside one hour of the same flight. Each hour is the default
# flight's steps flown five times over and then idle to the full hour, so
# the long run's first hour is the one-hour run. Checks that
# - the long run's peak memory is the hour's, within 16 MiB;
# - the long run's event log up to the hour's last frame, and its track's
#   samples up to there, are byte for byte the one-hour run's.
# Uses a Release build (BUILD, default build-release; built if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:-10}
build=${BUILD:-build-release}
work=${WORK:-$build/soak}
if [[ ! -x $build/bin/tovrix ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRIX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi
rm -rf "$work"
mkdir -p "$work"

# HOURS hours of the default flight at its rate.
scenario() {
  jq --argjson hours "$1" '
    (.rate_hz * 3600) as $hour_frames
    | ([.steps[] | (.frames // 0)] | add) as $circuit
    | (($hour_frames / $circuit) | floor) as $circuits
    | .steps as $s
    | (([range($circuits)] | map($s) | add) + [{"frames": ($hour_frames - $circuits * $circuit)}]) as $one_hour
    | .steps = ([range($hours)] | map($one_hour) | add)' scenarios/default_flight.json
}
scenario 1 >"$work/hour.json"
scenario "$hours" >"$work/long.json"

fly() {
  local name=$1
  /usr/bin/time -f "%M %e" -o "$work/$name.time" "$build/bin/tovrix" run "$work/$name.json" --out "$work/$name" >"$work/$name.table" 2>"$work/$name.err"
  read -r kib seconds <"$work/$name.time"
  echo "$name: $seconds s, peak $((kib / 1024)) MiB, $(stat -c %s "$work/$name/cockpit.wav") bytes of track, $(ls "$work/$name/pictures" | wc -l) pictures"
}
fly hour
fly long

hour_frames=$(jq '.rate_hz * 3600' scenarios/default_flight.json)
samples=$(jq --argjson f "$hour_frames" '($f * 22050 / .rate_hz) | floor' scenarios/default_flight.json)
# The hour's log before its last frame (its last frame ends with the gauges' removal).
last=$(grep -n -m1 "^{\"frame\":$hour_frames," "$work/hour/events.jsonl" | cut -d: -f1)
bytes=$(head -n $((last - 1)) "$work/hour/events.jsonl" | wc -c)
cmp -n "$bytes" "$work/hour/events.jsonl" "$work/long/events.jsonl"
echo "event log: the first $bytes bytes (frames 0 to $((hour_frames - 1))) are the same"
cmp -i 44 -n $((2 * samples)) "$work/hour/cockpit.wav" "$work/long/cockpit.wav"
echo "track: the first $samples samples (the hour) are the same"

read -r hour_kib _ <"$work/hour.time"
read -r long_kib _ <"$work/long.time"
if ((long_kib > hour_kib + 16 * 1024)); then
  echo "memory grew with the run: $((hour_kib / 1024)) MiB for the hour, $((long_kib / 1024)) MiB for $hours hours" >&2
  exit 1
fi
echo "memory flat: $((hour_kib / 1024)) MiB for the hour, $((long_kib / 1024)) MiB for $hours hours"
