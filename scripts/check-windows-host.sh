#!/usr/bin/env bash
# The Windows deliverables under Wine's real loader, against the native build:
#  - tovrix.exe loads both .gau files and lists all 26 gauges, as natively;
#  - every scenario (the case tables' tests/*/cases/*.json, the bundled
#    scenarios/*.json, a flight profile and tests/windows/*.json) gives the
#    same event log and trace, byte for byte, and every bad scenario or
#    profile the same refusal;
#  - every bitmap the resource scripts list is a resource of its .gau, with
#    the width, height and bit depth of the file it was made from;
#  - GaugeSound.dll in a program without the sink plays (or stays silent),
#    never blocks and unloads after TerminateSounds;
#  - the library lines of tests/windows/NAME.json are those of
#    NAME.library.jsonl: GaugeSound really leaves the process at a release;
#  - with a GaugeSound.dll whose entry points are __stdcall (as some users
#    already have) every scenario gives the same event log as with ours
#    (__cdecl): the main module's sound calls bear either convention;
#  - a gauge module of someone else's (tests/foreign_gauge), written from
#    the panel system's interface alone, flies as it does natively, its
#    default-convention twin is refused by the stack check with one line,
#    and its gauges that fault or call exit() are each reported in one line
#    with exit status 1, leaving nothing behind;
#  - --events into a device name (NUL in any case, with an
#    extension, as \\.\NUL) is written through as into /dev/null, and
#    leave no file of that name; a temporary file a killed run left is
#    removed by the next run writing into its folder;
#  - tovrix.exe serve, its bitmaps read from the .gau files, answers as the
#    native bench does (scripts/check-windows-serve.sh).
# Usage: scripts/check-windows-host.sh NATIVE_TOVRIX WINDOWS_BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:?native tovrix program}
build=${2:?folder of the Windows build}
exe=$build/bin/tovrix.exe
work=$build/wine-check
rm -rf "$work"
mkdir -p "$work/scenarios"

source scripts/wine-env.sh

fail=0
report() { echo "$1" >&2; fail=1; }

# Runs one command line through both hosts; status, standard output and
# standard error must agree (messages end their lines in CR LF on Windows;
# the event log on standard output is written as bytes).
same_as_native() {
  local name=$1; shift
  local out=$work/$name
  local native_status=0 wine_status=0
  "$native" "$@" >"$out.native" 2>"$out.native.err" || native_status=$?
  wine "$exe" "$@" >"$out.wine" 2>"$out.wine.crlf" || wine_status=$?
  # A run that lost its connection to the Wine server never ran: once more.
  if grep -q "^wine client error" "$out.wine.crlf"; then
    wine_status=0
    wine "$exe" "$@" >"$out.wine" 2>"$out.wine.crlf" || wine_status=$?
  fi
  tr -d '\r' <"$out.wine.crlf" >"$out.wine.err"
  if [ "$native_status" != "$wine_status" ]; then
    echo "$name: exit status $wine_status under Wine, $native_status natively" >&2
    cat "$out.wine.err" >&2
    return 1
  fi
  for stream in "" .err; do
    if ! cmp -s "$out.native$stream" "$out.wine$stream"; then
      echo "$name: output${stream:+ on stderr} differs from native (< native, > Wine):" >&2
      diff "$out.native$stream" "$out.wine$stream" | head -6 >&2
      return 1
    fi
  done
}
export -f same_as_native
export native exe work

# The gauge lists.
same_as_native list list || fail=1
count() { grep -c "^$1!" "$work/list.wine" || true; }
[ "$(count TOVRIX)" = 16 ] && [ "$(count TOVRIX_PNLFLD)" = 10 ] ||
  report "list: $(count TOVRIX) main and $(count TOVRIX_PNLFLD) panel-flood gauges under Wine, expected 16 and 10"

# Every scenario. A case table is flown as the tests fly it
# (tests/support/case_table.h): its setup, then each case opened by a mark
# with its name and followed by its steps, the steps' "why" left out.
scenarios=()
for case in tests/*/cases/*.json; do
  [ -e "$case" ] || continue
  folder=${case#tests/}; folder=${folder%%/*}
  file=$work/scenarios/${folder}_$(basename "$case")
  jq '.setup + {steps: [.cases[] | {mark: .name}, (.steps[] | del(.why))]}' "$case" >"$file"
  scenarios+=("$file")
done
scenarios+=(scenarios/*.json scenarios/profiles/go_around.json tests/windows/*.json)
printf '%s\n' "${scenarios[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'same_as_native "run.$(basename {} .json)" run {} --trace --events -' || fail=1

bad=(tests/host/bad/*.json tests/app/bad_profiles/*.json)
printf '%s\n' "${bad[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'same_as_native "bad.$(basename {} .json)" run {}' || fail=1

# Every bitmap of each module's resource script, found in the .gau and
# loaded, with the size and depth of its file in the art folder.
for pair in TOVRIX:main/TOVRIX.rc TOVRIX_PNLFLD:flood/TOVRIX_PNLFLD.rc; do
  module=${pair%%:*} script=resources/${pair#*:}
  art=$build/art/$(basename "$(dirname "$script")")
  wine "$build/bin/bitmap_resources.exe" "$build/lib/$module.gau" "$script" "$art" || fail=1
done

# GaugeSound.dll where no host sink is (the simulator): it plays by itself,
# or stays silent without a wave output, never blocks, and unloads after
# TerminateSounds. A file that is no wave file must be refused quietly.
mkdir -p "$work/sound-root/sound/TOVRIX"
cp "$build/share/tovrix/sound/TOVRIX/ZV4STLL.wav" "$build/share/tovrix/sound/TOVRIX/ZV4MIN.wav" \
  "$build/share/tovrix/sound/TOVRIX/ZV4OVSPD.wav" "$work/sound-root/sound/TOVRIX/"
echo "not a wave file" >"$work/sound-root/sound/TOVRIX/not-a-wave.wav"
timeout 60 wine "$build/bin/gaugesound_playback.exe" "$(winepath -w "$(realpath "$build/lib/GaugeSound.dll")" 2>/dev/null)" \
  "$(winepath -w "$(realpath "$work/sound-root")" 2>/dev/null)" || report "GaugeSound.dll without a sink failed"

# GaugeSound's comings and goings under the real loader.
for expected in tests/windows/*.library.jsonl; do
  name=$(basename "$expected" .library.jsonl)
  jq -c 'select(.event == "library")' "$work/run.$name.wine" >"$work/$name.library"
  if [ -s "$expected" ] && ! grep -q '"event":"library"' "$work/run.$name.native"; then
    echo "$name: the main module does not bind GaugeSound yet; library lines not checked"
  elif ! cmp -s "$expected" "$work/$name.library"; then
    report "$name: library lines under Wine differ from $expected (< expected, > Wine):"
    diff "$expected" "$work/$name.library" | head -10 >&2
  fi
done

# The same scenarios with the __stdcall GaugeSound beside the modules.
stdcall=$work/stdcall-modules
mkdir -p "$stdcall"
cp "$build/lib/TOVRIX.gau" "$build/lib/TOVRIX_PNLFLD.gau" "$build/lib/stdcall/GaugeSound.dll" "$stdcall/"
same_as_cdecl() {
  local name=run.$(basename "$1" .json) status=0
  wine "$exe" --modules "$stdcall" run "$1" --trace --events - >"$work/$name.stdcall" 2>/dev/null || status=$?
  if grep -q "^wine client error" "$work/$name.stdcall" 2>/dev/null; then
    status=0; wine "$exe" --modules "$stdcall" run "$1" --trace --events - >"$work/$name.stdcall" 2>/dev/null || status=$?
  fi
  if ! cmp -s "$work/$name.wine" "$work/$name.stdcall"; then
    echo "$name: event log with the __stdcall GaugeSound differs (< ours, > __stdcall):" >&2
    diff "$work/$name.wine" "$work/$name.stdcall" | head -6 >&2
    return 1
  fi
}
export -f same_as_cdecl
export stdcall
printf '%s\n' "${scenarios[@]}" | xargs -P "$(nproc)" -I{} bash -c 'same_as_cdecl {}' || fail=1

# Someone else's gauge module, and its twin whose routines are not __stdcall.
foreign=tests/foreign_gauge/foreign_flight
status=0
wine "$exe" run "$foreign.json" --module "$build/lib/foreign/FOREIGN.gau" --trace --events - >"$work/foreign.wine" 2>/dev/null || status=$?
if [ $status -ne 0 ] || ! cmp -s "$work/foreign.wine" "$foreign.expected.jsonl"; then
  report "FOREIGN.gau: exit status $status, event log differs from $foreign.expected.jsonl"
  diff "$foreign.expected.jsonl" "$work/foreign.wine" | head -6 >&2
fi
status=0
wine "$exe" run "$foreign.json" --module "$build/lib/foreign/FOREIGN_CDECL.gau" >/dev/null 2>"$work/foreign-cdecl.crlf" || status=$?
tr -d '\r' <"$work/foreign-cdecl.crlf" | grep -v '^ALSA lib' >"$work/foreign-cdecl.err"
want="tovrix: FOREIGN_GAUGE: its gauge callback left 12 bytes of its arguments on the stack: the routine does not follow the __stdcall convention"
if [ $status -ne 1 ] || [ "$(cat "$work/foreign-cdecl.err")" != "$want" ]; then
  report "FOREIGN_CDECL.gau: exit status $status (expected 1), said: $(cat "$work/foreign-cdecl.err")"
fi

# Its twin with gauges that fault or end the process: one line each, as
# natively, and nothing left behind.
tests/foreign_gauge/check_module_faults.sh "$work/faults" "$build/lib/foreign/FOREIGN_FAULTS.gau" wine "$exe" ||
  report "FOREIGN_FAULTS.gau: a faulting gauge is not reported as natively"

# Device names are devices: written directly, no file made in their stead.
mkdir -p "$work/devices"
vsi=$(winepath -w "$(realpath scenarios/vsi_climb.json)" 2>/dev/null)
whole_exe=$(realpath "$exe")
for device in NUL nul Nul.jsonl '\\.\NUL'; do
  status=0
  (cd "$work/devices" && wine "$whole_exe" run "$vsi" --events "$device" >/dev/null 2>"device.err") || status=$?
  if [ $status -ne 0 ] || [ -n "$(ls -A "$work/devices" | grep -v '^device.err$' || true)" ]; then
    report "--events $device: exit status $status, left: $(ls -A "$work/devices" | tr '\n' ' ') $(tr -d '\r' <"$work/devices/device.err")"
  fi
done

# The temporary a killed run left is removed by the next run into its folder.
mkdir -p "$work/sweep"
echo partial >"$work/sweep/.events.jsonl.new-0123456789abcdef"
status=0
wine "$exe" run "$vsi" --events "$(winepath -w "$work/sweep/events.jsonl" 2>/dev/null)" >/dev/null 2>&1 || status=$?
if [ $status -ne 0 ] || [ "$(ls -A "$work/sweep")" != "events.jsonl" ]; then
  report "a stale temporary under Wine: exit status $status, the folder holds: $(ls -A "$work/sweep" | tr '\n' ' ')"
fi

# The live bench.
scripts/check-windows-serve.sh "$native" "$build" || fail=1

[ $fail -eq 0 ] && echo "Windows host under Wine: ${#scenarios[@]} scenarios and ${#bad[@]} bad ones as natively, with a __stdcall GaugeSound as with ours; someone else's gauge flown, its cdecl twin refused, its faults reported, device names written through"
exit $fail
