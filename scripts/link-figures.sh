#!/usr/bin/env bash
# The live link's figures (docs/figures.md): its cost per panel frame inside
# the module, counted by callgrind in the link's frame (its reads through
# the host table, the datagram written and sent, the clock read; the host's
# answers to its calls included), and its bandwidth at 18 frames a second,
# from the datagrams it really sends, for an idle flight (nothing changes),
# the default flight (its clicks left out) and a flight in which every
# variable changes every frame.
#
#   scripts/link-figures.sh
#
# Builds the cost preset (build-cost, RelWithDebInfo) and the link module in
# it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-cost
cmake --preset cost >/dev/null
cmake --build --preset cost >/dev/null
cmake --build "$build" --target TOVRIX_LINK >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$build/bin/tovrix" "$work" <<'PY'
import json, subprocess, sys
tovrix, work = sys.argv[1:3]
gauges = ["TOVRIXLINK"] + [l.split("!")[1] for l in subprocess.check_output([tovrix, "list"], text=True).split()]
flight = json.load(open("scenarios/default_flight.json"))
flight["gauges"] = gauges
flight["steps"] = [s for s in flight["steps"] if "click" not in s]
json.dump(flight, open(work + "/busy.json", "w"))
json.dump({"gauges": gauges, "steps": [{"frames": 1800}]}, open(work + "/idle.json", "w"))
steps = []
for k in range(1800):
    steps.append({"set": {"tokens": {str(t): k + 0.5 for t in (10, 41, 60, 61, 65, 73, 74, 116, 128, 163, 323, 324, 327, 331,
                                                                333, 334, 556, 614, 624, 625, 643, 644, 769, 907)},
                          "named": {n: k % 2 for n in ("XMLSmoke", "XMLBelts", "XMLAltclk", "XMLBus", "XMLClick1", "XMLClick2",
                                                      "XMLClick3", "XMLRotar", "XMLRotor", "XMLOvspd", "XMLStalltst",
                                                      "XMLFirewarn", "XMLOVHDLTS")}}})
    steps.append({"frames": 1})
json.dump({"gauges": gauges, "steps": steps}, open(work + "/every.json", "w"))
PY

# The datagrams each flight sends, caught on a port the system picks.
for flight in idle busy every; do
  python3 - "$build/bin/tovrix" "$build/lib/TOVRIX_LINK.so" "$work" "$flight" <<'PY'
import os, socket, subprocess, sys, threading
tovrix, module, work, flight = sys.argv[1:5]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 << 20)
s.bind(("127.0.0.1", 0))
open(work + "/link.cfg", "w").write("port=%d\n" % s.getsockname()[1])
env = dict(os.environ, TOVRIX_LINK_CONFIG=work + "/link.cfg")
full, changes = [], []
def listen():
    while True:
        d = s.recv(65536)
        if not d:
            return
        (full if d[6] == 1 else changes).append(len(d))
listener = threading.Thread(target=listen)
listener.start()
subprocess.run([tovrix, "run", "%s/%s.json" % (work, flight), "--module", module, "--events", os.devnull, "--quiet"],
               check=True, env=env, stdout=subprocess.DEVNULL)
socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(b"", s.getsockname())  # the end
listener.join()
frames = len(full) + len(changes)
mean = sum(changes) / max(len(changes), 1)
# At 18 frames a second: one full frame and 17 of changes each second.
payload = 17 * mean + sum(full) / len(full)
wire = payload + 18 * 28  # each datagram's UDP and IPv4 headers
print("%-5s %5d frames, changes %5.1f bytes a datagram on average, full %d: at 18 Hz %6.0f bytes a second (%6.0f with UDP/IPv4 headers)"
      % (flight, frames, mean, full[0], payload, wire))
PY
done

# The cost: callgrind inside the link's frame only, over the default flight.
TOVRIX_LINK_CONFIG="$work/link.cfg" valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*link_frame*' \
  --callgrind-out-file="$work/link.out" "$build/bin/tovrix" run "$work/busy.json" --module "$build/lib/TOVRIX_LINK.so" \
  --events "$work/events.jsonl" --quiet >/dev/null 2>"$work/valgrind.log" || { cat "$work/valgrind.log" >&2; exit 1; }
frames=$(python3 -c "import json; print(sum(s.get('frames', 0) for s in json.load(open('$work/busy.json'))['steps']))")
total=$(sed -n 's/^summary: \([0-9]*\).*/\1/p; s/^totals: \([0-9]*\).*/\1/p' "$work/link.out" | head -1)
echo "cost: $((total / frames)) instructions per frame inside the link's frame ($frames frames of the default flight)"
