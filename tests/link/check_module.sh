#!/usr/bin/env bash
# The link module with each kind of configuration file a simmer may leave
# beside it: the run goes on to the event log it gives without the link, and
# the module says at most one line (absent or malformed file: the defaults;
# a destination that refuses every datagram: the first failure), never once
# a frame.
#
#   tests/link/check_module.sh TOVRIX LINK_MODULE WORK
set -euo pipefail
tovrix=${1:?tovrix}
module=${2:?the link module}
work=${3:?work folder}
here=$(dirname "$0")
rm -rf "$work"
mkdir -p "$work"

# A flight of 90 frames through the radio altitude callouts, with the link
# first and without it.
cat >"$work/plain.json" <<'JSON'
{"gauges": ["TOVRIXComLnk", "TOVRIXGPWS", "TOVRIXRADALT"], "named": {"XMLAltclk": 1},
 "tokens": {"614": 160, "556": -12, "333": 16383, "334": 16383, "907": 40},
 "steps": [{"ramp": {"tokens": {"614": 0}}, "frames": 90}]}
JSON
sed 's/"gauges": \[/"gauges": ["TOVRIXLINK", /' "$work/plain.json" >"$work/linked.json"
"$tovrix" run "$work/plain.json" --events "$work/plain.jsonl" --quiet >/dev/null

fail=0
long=$(head -c 5000 /dev/zero | tr '\0' '#')
# name | the file's text (ABSENT: no file) | the line said, a regular
# expression, or nothing for no line
cases=(
  "absent|ABSENT|^TOVRIX_LINK: no .*/absent/TOVRIX_LINK.cfg; sending to 127.0.0.1:8018$"
  "good, nobody listening|address=127.0.0.1\nport=9\n|"
  "empty|\n|"
  "unknown key|port=9\nhost=simulator\n|^TOVRIX_LINK: .*/unknown_key/TOVRIX_LINK.cfg: line 2: unknown key \"host\" \\(address or port\\); sending to 127.0.0.1:8018$"
  "no key=value|127.0.0.1:9\n|: line 1: not key=value; sending to 127.0.0.1:8018$"
  "a name for the address|address=simulator.local\n|: line 1: the address is not a dotted IPv4 address such as 127.0.0.1; sending to 127.0.0.1:8018$"
  "port out of range|port=70000\n|: line 1: the port is not a number from 1 to 65535; sending to 127.0.0.1:8018$"
  "too long|$long|: longer than 4096 bytes; sending to 127.0.0.1:8018$"
  "binary|\x7fELF\x01\x01\x01\x00|: line 1: not key=value; sending to 127.0.0.1:8018$"
  "a destination that refuses every datagram|address=255.255.255.255\nport=9\n|^TOVRIX_LINK: sending to 255.255.255.255:9 failed \\(error [0-9]+\\); the link goes on trying each frame$"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name text said <<<"$c"
  folder=$work/$(tr ' ,=' '___' <<<"$name")
  mkdir -p "$folder"
  [ "$text" = ABSENT ] || printf "$text" >"$folder/TOVRIX_LINK.cfg"
  status=0
  TOVRIX_LINK_CONFIG=$folder/TOVRIX_LINK.cfg timeout 60 "$tovrix" run "$work/linked.json" --module "$module" \
    --events "$folder/events.jsonl" --quiet >/dev/null 2>"$folder/err" || status=$?
  if [ $status != 0 ]; then
    echo "$name: the run ended with status $status"; cat "$folder/err"; fail=1; continue
  fi
  if ! cmp -s "$work/plain.jsonl" "$folder/events.jsonl"; then
    echo "$name: the link changed the event log"; fail=1
  fi
  lines=$(grep -c . "$folder/err" || true)
  if [ -z "$said" ]; then
    [ "$lines" = 0 ] || { echo "$name: said what it need not:"; cat "$folder/err"; fail=1; }
  elif [ "$lines" != 1 ] || ! grep -Eq "$said" "$folder/err"; then
    echo "$name: said, in $lines lines:"; cat "$folder/err"; echo "  expected one line matching: $said"; fail=1
  fi
done
# Removed and placed again, the link begins again with a full frame: what
# it sent before may have gone unheard.
cat >"$work/again.json" <<'JSON'
{"gauges": ["TOVRIXLINK"], "steps": [{"frames": 3}, {"remove": "TOVRIXLINK"}, {"frames": 2}, {"place": "TOVRIXLINK"}, {"frames": 2}]}
JSON
kinds=$(python3 - "$tovrix" "$module" "$work" <<'PY'
import os, socket, subprocess, sys
tovrix, module, work = sys.argv[1:4]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
open(work + "/again.cfg", "w").write("port=%d\n" % s.getsockname()[1])
subprocess.run([tovrix, "run", work + "/again.json", "--module", module, "--events", os.devnull, "--quiet"], check=True,
               env=dict(os.environ, TOVRIX_LINK_CONFIG=work + "/again.cfg"), stdout=subprocess.DEVNULL)
s.setblocking(False)
kinds = []
try:
    while True:
        d = s.recv(65536)
        kinds.append("full" if d[6] == 1 else "changes")
except BlockingIOError:
    pass
print(" ".join(kinds))
PY
)
[ "$kinds" = "full changes changes full changes" ] || { echo "placed again: sent $kinds"; fail=1; }

[ $fail = 0 ] && echo "link module: every configuration file flies on, with at most its one line; placed again, it begins with a full frame"
exit $fail
