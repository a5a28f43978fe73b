#!/usr/bin/env bash
# Checks the cross-compiled modules: 32-bit PE DLLs exporting exactly
# ImportTable and Linkage, and GaugeSound.dll with its three entry points.
set -euo pipefail
dir=${1:?folder of the Windows build}
fail=0
exports() { i686-w64-mingw32-objdump -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Ordinal/ {print $NF}' | sort | tr '\n' ' '; }
check() {
  local file=$1 want=$2
  if ! i686-w64-mingw32-objdump -f "$file" | grep -q 'file format pei-i386'; then
    echo "$file: not a 32-bit Windows DLL" >&2; fail=1; return
  fi
  local got; got=$(exports "$file")
  if [ "$got" != "$want" ]; then echo "$file: exports '$got', expected '$want'" >&2; fail=1; fi
}
check "$dir/TOVRIX.gau" "ImportTable Linkage "
check "$dir/TOVRIX_PNLFLD.gau" "ImportTable Linkage "
check "$dir/GaugeSound.dll" "GaugePlaySound GaugeStopSound TerminateSounds "
[ $fail -eq 0 ] && echo "Windows modules: ok"
exit $fail
