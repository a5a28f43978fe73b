#!/usr/bin/env bash
# The live link's round trip with the Windows module under Wine's real
# loader: tovrix.exe flies a bundled scenario (and the link's own flight of
# triggers, NaN and infinities) with TOVRIX_LINK.gau placed first, the
# native `tovrix record` records its feed on loopback, and flying the
# recording natively gives the event log of flying the scenario natively,
# byte for byte (tests/link/round_trip.sh).
# Usage: scripts/check-windows-link.sh NATIVE_TOVRIX WINDOWS_BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:?native tovrix program}
build=${2:?folder of the Windows build}
work=$build/wine-link
rm -rf "$work"
mkdir -p "$work"

source scripts/wine-env.sh

fail=0
for scenario in scenarios/descent_callouts.json tests/link/link_flight.json; do
  stem=$(basename "$scenario" .json)
  tests/link/round_trip.sh "$native" "$build/lib/TOVRIX_LINK.gau" "$scenario" "$work/$stem" wine "$build/bin/tovrix.exe" || fail=1
done
[ $fail -eq 0 ] && echo "Windows link: tovrix.exe with TOVRIX_LINK.gau, recorded natively, flies to the same event logs"
exit $fail
