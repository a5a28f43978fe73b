#!/usr/bin/env bash
# The live link's round trip: a host flies a scenario with TOVRIX_LINK placed
# first, `tovrix record` (native) records its feed on loopback, and flying
# the recording natively gives the event log of flying the scenario
# natively, byte for byte.
#
# The scenario is flown as its inputs alone: its marks are left out (the
# feed carries no marks) and every gauge of both modules is placed (the
# recording places them all); it must not click (a click's effect inside a
# gauge is no input the link can carry).
#
#   tests/link/round_trip.sh NATIVE_TOVRIX LINK_MODULE SCENARIO WORK [wine WINDOWS_TOVRIX]
#
# With `wine WINDOWS_TOVRIX` the scenario is flown by tovrix.exe under Wine
# (LINK_MODULE then the .gau), in the Wine prefix the caller set up.
set -euo pipefail
native=${1:?native tovrix}
module=${2:?the link module}
scenario=${3:?scenario}
work=${4:?work folder}
sender=("$native")
if [ "${5:-}" = wine ]; then sender=(wine "${6:?Windows tovrix}"); fi
rm -rf "$work"
mkdir -p "$work"

python3 - "$scenario" "$work" "$native" <<'PY'
import json, subprocess, sys
source, work, native = sys.argv[1:4]
scenario = json.load(open(source))
scenario.pop("gauges", None)
scenario["steps"] = [s for s in scenario["steps"] if "mark" not in s]
if any("click" in s for s in scenario["steps"]):
    sys.exit(source + ": clicks, which the link cannot carry")
json.dump(scenario, open(work + "/inputs.json", "w"), indent=1)
gauges = [line.split("!")[1] for line in subprocess.check_output([native, "list"], text=True).split()]
scenario["gauges"] = ["TOVRIXLINK"] + gauges
json.dump(scenario, open(work + "/linked.json", "w"), indent=1)
PY

# The recorder first, on a port the system picks; its first line names it.
"$native" record --feed udp:0 --out "$work/recorded.json" --until-stale 2>"$work/record.err" &
recorder=$!
trap 'kill $recorder 2>/dev/null || true' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*recording the feed on udp:127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/record.err")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "round trip: the recorder did not start" >&2; cat "$work/record.err" >&2; exit 1; }
printf '# the recorder of this round trip\naddress=127.0.0.1\nport=%s\n' "$port" >"$work/TOVRIX_LINK.cfg"
config=$work/TOVRIX_LINK.cfg
linked=$work/linked.json
loaded=$module
if [ "${sender[0]}" = wine ]; then
  config=$(winepath -w "$config")
  linked=$(winepath -w "$linked")
  loaded=$(winepath -w "$module")
fi
TOVRIX_LINK_CONFIG=$config "${sender[@]}" run "$linked" --module "$loaded" --events - --quiet >"$work/linked.jsonl" 2>"$work/linked.err" \
  || { echo "round trip: flying the scenario with the link failed" >&2; cat "$work/linked.err" >&2; exit 1; }
status=0
wait $recorder || status=$?
trap - EXIT
if [ $status != 0 ]; then
  echo "round trip: the recorder ended with status $status" >&2
  cat "$work/record.err" >&2
  exit 1
fi
"$native" run "$work/inputs.json" --events "$work/original.jsonl" --quiet >/dev/null
"$native" run "$work/recorded.json" --events "$work/replayed.jsonl" --quiet >/dev/null
if ! cmp -s "$work/original.jsonl" "$work/replayed.jsonl"; then
  echo "round trip: the recording flies to another event log than the scenario" >&2
  diff "$work/original.jsonl" "$work/replayed.jsonl" | head -20 >&2
  exit 1
fi
frames=$(grep -c . "$work/original.jsonl")
echo "round trip: $(basename "$scenario") recorded over the link flies to the same event log ($frames lines)"
