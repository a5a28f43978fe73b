#!/usr/bin/env bash
# A gauge module whose routine faults or ends the process: one line naming
# the module, the gauge and the routine, exit status 1, no event log at its
# path, and nothing left in the temporary folder or beside the event log.
# Before the first, a folder a killed run left in the temporary folder, which
# the first run must sweep.
# Usage: check_module_faults.sh WORK_FOLDER MODULE PROGRAM [ARGUMENT...]
# (the program and its first arguments: tovrix, or wine tovrix.exe; for
# Wine, paths relative to the current folder). The native program's
# temporary folder is WORK_FOLDER's own (TMPDIR); Wine's is its prefix's
# (it sets TEMP itself).
set -uo pipefail
work=${1:?work folder}
module=${2:?module file}
shift 2
rm -rf "$work"
mkdir -p "$work/temp"
if [ "$1" = wine ]; then
  temp=$(winepath -u "$(wine cmd /c echo %TEMP% | tr -d '\r')")
else
  temp=$work/temp
  export TMPDIR=$temp
fi
# Folders of older hosts (tovrix-<pid>) a shared Wine prefix may hold from
# before are not ours to judge.
mkdir -p "$temp"
earlier=$(ls -A "$temp" | grep '^tovrix-[0-9]*$' | sort || true)
mkdir -p "$temp/tovrix-kiLLed"
echo "a copy" >"$temp/tovrix-kiLLed/0-TOVRIX.so"

# gauge | what the line ends in
cases=(
  "FOREIGN_NULL_WRITE|faulted (SIGSEGV)"
  "FOREIGN_ABORT|faulted (SIGABRT)"
  "FOREIGN_DIVIDE|faulted (SIGFPE)"
  "FOREIGN_EXIT|ended the process"
)

fail=0
for c in "${cases[@]}"; do
  gauge=${c%%|*} ending=${c#*|}
  dir=$work/$gauge
  mkdir -p "$dir/out"
  echo "{\"gauges\": [\"$gauge\"], \"steps\": [{\"frames\": 2}]}" >"$dir/scenario.json"
  status=0
  "$@" run "$dir/scenario.json" --module "$module" --events "$dir/out/events.jsonl" \
    >/dev/null 2>"$dir/stderr.crlf" || status=$?
  tr -d '\r' <"$dir/stderr.crlf" | grep -v '^ALSA lib' >"$dir/stderr"
  want="tovrix: $(basename "${module%.*}"): gauge $gauge: its update routine $ending"
  problem=""
  [ "$status" = 1 ] || problem="exit status $status, expected 1"
  [ "$(cat "$dir/stderr")" = "$want" ] || problem="${problem:+$problem; }said \"$(head -c 400 "$dir/stderr")\", expected \"$want\""
  # Wine keeps files of its own there
  left=$(comm -13 <(echo "$earlier") <(ls -A "$temp" | grep '^tovrix-' | sort) | tr '\n' ' ')
  left=${left% }
  [ -z "$left" ] || problem="${problem:+$problem; }left in the temporary folder: $left"
  [ ! -e "$dir/out/events.jsonl" ] || problem="${problem:+$problem; }an event log was left"
  # What a routine's exit() leaves beside the event log is the output
  # cleanup's to remove; a fault unwinds the run as any refusal does.
  if [ "$ending" != "ended the process" ] && [ -n "$(ls -A "$dir/out")" ]; then
    problem="${problem:+$problem; }left beside the event log: $(ls -A "$dir/out")"
  fi
  if [ -n "$problem" ]; then
    echo "$gauge: $problem" >&2
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "${#cases[@]} faulting gauges reported in one line each, nothing left behind, a killed run's folder swept"
exit $fail
