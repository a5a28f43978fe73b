#!/usr/bin/env bash
# The live bench of tovrix.exe under Wine against the native one: both serve
# the bundled panel (its windows' faces beside it) with the same scenario
# flown live, each on a free loopback port. Both are paused, the one behind
# stepped to the other's frame, and then they must answer alike, byte for
# byte:
#  - /api/panel: the windows, the gauges' places and click areas, the inputs
#    and the gauges' first sizes;
#  - /api/state: that frame's display list, tokens and named variables;
#  - /api/log: the event log up to that frame;
#  - a bitmap of each module (the Windows bench reads them from the .gau's
#    resources, the native one from the art files) and the page itself;
#  - the bundled flights, the gallery's reference, and the playback of the
#    scenario flown and of the bundled flight profile, played on both;
# and the Windows bench refuses paths out of its folders through a
# backslash or a drive name, and hostile bodies (nested deep under the size
# cap, 16 at once; a scenario nested deep; chunked past the cap) with 400
# or 413, and answers /api/state after them.
# Called by scripts/check-windows-host.sh, with Wine set up; alone it sets
# Wine up itself.
# Usage: scripts/check-windows-serve.sh NATIVE_TOVRIX WINDOWS_BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:?native tovrix program}
build=${2:?folder of the Windows build}
exe=$build/bin/tovrix.exe
work=$build/wine-check/serve
rm -rf "$work"
mkdir -p "$work"
own_wine=0
[ -n "${WINEPREFIX:-}" ] || { source scripts/wine-env.sh; own_wine=1; }

scenario=scenarios/default_flight.json
# The bundled panel as the package lays it out: its windows' faces beside it.
panel=$work/example/panel.cfg
mkdir -p "$work/example"
cp panels/panel.cfg "$work/example/"
cp "$build"/art/panel/*.bmp "$work/example/"
pids=()
stop_servers() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ $own_wine = 0 ] || wineserver -k 2>/dev/null || true
}
trap stop_servers EXIT
fail=0
report() { echo "serve: $*" >&2; fail=1; }

# Starts a bench (its address in $url once it listens, at most 60 s).
start() {
  local name=$1; shift
  : >"$work/$name.out"
  "$@" serve --port 0 --panel "$panel" --scenario "$scenario" >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$!
  pids+=("$pid")
  url=""
  for _ in $(seq 600); do
    url=$(tr -d '\r' <"$work/$name.out" | sed -n 's/^tovrix: serving the bench at \(http[^[:space:]]*\)\/$/\1/p' | head -1)
    [ -n "$url" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "serve: the $name bench did not start:" >&2
  tr -d '\r' <"$work/$name.err" | head -5 >&2
  return 1
}
get() { curl -sS --fail --max-time 20 "$1$2"; }
post() { curl -sS --fail --max-time 20 -X POST -H 'Content-Type: application/json' -d "$3" "$1$2" >/dev/null; }

start native "$native" || exit 1
native_url=$url
start wine wine "$exe" || exit 1
wine_url=$url

# Both paused, then stepped to one frame.
post "$native_url" /api/pause '{"paused":true}'
post "$wine_url" /api/pause '{"paused":true}'
frame() { get "$1" /api/state | jq .frame; }
native_frame=$(frame "$native_url") wine_frame=$(frame "$wine_url")
while [ "$native_frame" -lt "$wine_frame" ]; do post "$native_url" /api/step '{}'; native_frame=$((native_frame + 1)); done
while [ "$wine_frame" -lt "$native_frame" ]; do post "$wine_url" /api/step '{}'; wine_frame=$((wine_frame + 1)); done
# Five seconds further into the flight, frame by frame.
for _ in $(seq 90); do post "$native_url" /api/step '{}' && post "$wine_url" /api/step '{}'; done
[ "$(frame "$native_url")" = "$(frame "$wine_url")" ] || report "the two benches could not be brought to one frame"
wine_frame=$(frame "$wine_url")

same() {
  local what=$1 path=$2
  get "$native_url" "$path" >"$work/$what.native" || { report "$path: the native bench did not answer"; return; }
  get "$wine_url" "$path" >"$work/$what.wine" || { report "$path: the Windows bench did not answer"; return; }
  if ! cmp -s "$work/$what.native" "$work/$what.wine"; then
    report "$path: the Windows bench answers otherwise (< native, > Wine):"
    diff <(jq -S . "$work/$what.native" 2>/dev/null || cat "$work/$what.native") \
      <(jq -S . "$work/$what.wine" 2>/dev/null || cat "$work/$what.wine") | head -8 >&2
  fi
}
same panel /api/panel
same state /api/state
same log /api/log
same page /index.html
same scenarios /api/scenarios
same gauges /api/gauges
same playback /api/playback
jq -e '.display | length > 0' "$work/state.wine" >/dev/null || report "/api/state: an empty display list"

# Paths out of the bench's folders through Windows' other separator, plain
# and encoded, and through a drive name.
for path in '/..%5c..%5c..%5c..%5cCMakeLists.txt' '/sound/..%5c..%5c..%5c..%5c..%5cCMakeLists.txt' \
  '/..\..\..\..\CMakeLists.txt' '/%5c..%5c..%5c..%5c..%5cCMakeLists.txt' '/Z:/etc/hostname' '/sound/Z:%2fetc%2fhostname'; do
  status=$(curl -sS --path-as-is --max-time 20 -o "$work/answer" -w '%{http_code}' "$wine_url$path" || true)
  [ "$status" = 404 ] || report "$path: answered $status by the Windows bench, not 404"
done

# Hostile bodies: each refused, and the bench still answers. A worker's
# stack is smaller under Windows: 32 KB of '[' under the cap, 16 at once.
head -c 32768 /dev/zero | tr '\0' '[' >"$work/deep.json"
printf '{"name":"deep.json","text":"%s"}' "$(cat "$work/deep.json")" >"$work/deep-scenario.json"
printf '"%s"' "$(head -c 900000 /dev/zero | tr '\0' x)" >"$work/large.json"
refused() {
  local url=$1 path=$2 file=$3; shift 3
  # Each answer into a file of its own: 16 of them run at once.
  curl -sS --max-time 30 -o "$work/answer.$BASHPID" -w '%{http_code}' -X POST -H 'Content-Type: application/json' "$@" \
    --data-binary @"$file" "$url$path" 2>/dev/null || true
}
for side in native wine; do
  url_var=${side}_url
  url=${!url_var}
  # At once (the subshell waits for its own requests only).
  (
    for n in $(seq 16); do refused "$url" /api/mark "$work/deep.json" >"$work/deep.$side.$n" & done
    wait
  )
  for n in $(seq 16); do
    status=$(cat "$work/deep.$side.$n")
    # A connection Wine's sockets did not take in the burst is sent again.
    [ "$status" != 000 ] || status=$(refused "$url" /api/mark "$work/deep.json")
    [ "$status" = 400 ] || { report "$side: a body nested 32768 deep answered $status, not 400"; break; }
  done
  status=$(refused "$url" /api/play "$work/deep-scenario.json")
  [ "$status" = 400 ] || report "$side: a scenario nested 32768 deep answered $status, not 400"
  # Past the cap the bench may close the connection before all is sent.
  status=$(refused "$url" /api/mark "$work/large.json" -H 'Transfer-Encoding: chunked')
  [ "$status" = 413 ] || [ "$status" = 000 ] || report "$side: a chunked body of 900 KB answered $status, not 413"
  get "$url" /api/state >/dev/null || report "$side: the bench did not answer /api/state after the hostile bodies"
done

# The same pixels, whichever encoder wrote the PNG: a bitmap each module's
# gauges show, opaque and with black keyed out.
checked=0
for module in TOVRIX TOVRIX_PNLFLD; do
  id=$(jq -r --arg m "$module" 'first(.. | objects | select(.module? == $m) | .items[]? | .bitmap? // empty)' \
    "$work/state.native")
  [ -n "$id" ] || { report "/api/state: no bitmap of $module in the display list"; continue; }
  for key in "" "?key=black"; do
    path=/api/bitmap/$module/$id.png$key
    get "$native_url" "$path" >"$work/bitmap.native.png" && get "$wine_url" "$path" >"$work/bitmap.wine.png" ||
      { report "$path: not served by both"; continue; }
    for side in native wine; do
      pngtopam -alphapam "$work/bitmap.$side.png" >"$work/bitmap.$side.pam" || report "$path: the $side bench's PNG cannot be read"
    done
    if cmp -s "$work/bitmap.native.pam" "$work/bitmap.wine.pam" && [ -s "$work/bitmap.wine.pam" ]; then
      checked=$((checked + 1))
    else
      report "$path: the Windows bench's pixels differ from the native one's"
    fi
  done
done

# A flight profile played: its marks and timeline as the native bench has them.
post "$native_url" /api/play '{"scenario":"go_around.json"}' || report "/api/play: the native bench refused the profile"
post "$wine_url" /api/play '{"scenario":"go_around.json"}' || report "/api/play: the Windows bench refused the profile"
same profile /api/playback
jq -e '.marks | length > 0' "$work/profile.wine" >/dev/null || report "/api/playback: the profile played has no marks"

[ $fail -eq 0 ] && echo "Windows bench under Wine: the panel, frame $wine_frame's state and event log, $checked bitmaps, the page, the gallery's reference and a profile's playback as natively; hostile bodies refused, the bench still up"
exit $fail
