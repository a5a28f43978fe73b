#!/usr/bin/env bash
# Checks the cross-compiled modules against the panel system's binary
# interface: 32-bit PE DLLs exporting exactly ImportTable and Linkage, no
# debug sections, and every routine the panel system calls compiled as
# __stdcall with the argument size its kind takes (the @N an i686 compiler
# appends to a stdcall symbol); every element of every gauge naming its
# gauge's header, relocated with the module (scripts/gau_element_headers.py,
# which must also catch the foreign test module that leaves one empty); and
# GaugeSound.dll with its three entry points. The live link's module
# TOVRIX_LINK is held to the same.
#
#   scripts/check-windows-modules.sh BUILD   (the Windows build folder)
set -euo pipefail
build=${1:?folder of the Windows build}
dir=$build/lib
fail=0
exports() { i686-w64-mingw32-objdump -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Ordinal/ {print $NF}' | sort | tr '\n' ' '; }
check() {
  local file=$1 want=$2
  if ! i686-w64-mingw32-objdump -f "$file" | grep -q 'file format pei-i386'; then
    echo "$file: not a 32-bit Windows DLL" >&2; fail=1; return
  fi
  local got; got=$(exports "$file")
  if [ "$got" != "$want" ]; then echo "$file: exports '$got', expected '$want'" >&2; fail=1; fi
  if i686-w64-mingw32-objdump -h "$file" | grep -q ' \.debug_'; then
    echo "$file: carries debug sections" >&2; fail=1
  fi
}
check "$dir/TOVRIX.gau" "ImportTable Linkage "
check "$dir/TOVRIX_PNLFLD.gau" "ImportTable Linkage "
check "$dir/TOVRIX_LINK.gau" "ImportTable Linkage "
check "$dir/GaugeSound.dll" "GaugePlaySound GaugeStopSound TerminateSounds "

# Every routine of the modules' objects, by the parameters its kind takes,
# with the argument bytes it must pop. A routine of one of these kinds
# without its @N (a default-convention function) fails the check.
routines() {
  i686-w64-mingw32-nm -C --defined-only "$@" | awk '
    $2 == "T" || $2 == "t" {
      line = $0; sub(/^[0-9a-f]+ [tT] /, "", line)
      at = ""; if (match(line, /@[0-9]+$/)) { at = substr(line, RSTART + 1); line = substr(line, 1, RSTART - 1) }
      kind = ""
      if (line ~ /\(GAUGEHDR\*, int, unsigned int\)$/) { kind = "gauge callback"; want = 12 }
      else if (line ~ /\(ELEMENT_(NEEDLE|STRING|ICON|MOVING_IMAGE)\*\)$/) { kind = "value function"; want = 4 }
      else if (line ~ /\(PIXPOINT\*, unsigned int\)$/) { kind = "mouse function"; want = 8 }
      else if (line ~ /^gauge_(query|initialize|update|draw|kill)\(\)$/ || line ~ /^module_(init|deinit)\(\)$/) { kind = "routine"; want = 0 }
      else if (line ~ /^gauge_install\(void\*\)$/ || line ~ /^gauge_generate\(unsigned int\)$/) { kind = "routine"; want = 4 }
      if (kind == "") next
      count[kind]++
      if (at == "" || at + 0 != want) { printf "%s: %s %s has %s, expected @%d\n", FILENAME, kind, line, at == "" ? "no stdcall size" : "@" at, want; bad = 1 }
    }
    END {
      for (k in count) printf "%d %s\n", count[k], k > "/dev/stderr"
      exit bad
    }'
}
report=$(mktemp); trap 'rm -f "$report"' EXIT
for objects in tovrix_main_objects tovrix_flood_objects tovrix_link_objects; do
  folder=$build/modules/CMakeFiles/$objects.dir
  mapfile -t files < <(find "$folder" -name '*.obj' | sort)
  if [ ${#files[@]} -eq 0 ]; then echo "$folder: no objects" >&2; fail=1; continue; fi
  routines "${files[@]}" 2>"$report" >&2 || fail=1
  # The seven standard routines, both module routines, callbacks and value functions in each module.
  if ! grep -q ' gauge callback$' "$report" || ! grep -q ' value function$' "$report" || ! grep -q '^9 routine$' "$report"; then
    echo "$objects: routines missing from the check: $(tr '\n' ',' <"$report")" >&2; fail=1
  fi
done
# Every element header names its gauge, as the modules were built.
here=$(dirname "$0")
"$here/gau_element_headers.py" "$dir/TOVRIX.gau" "$dir/TOVRIX_PNLFLD.gau" "$dir/TOVRIX_LINK.gau" >/dev/null || fail=1
unowned=$dir/foreign/FOREIGN_UNOWNED.gau
want="$unowned: gauge FOREIGN_GAUGE: element 2 (string) names no gauge in its header"
if [ "$("$here/gau_element_headers.py" "$unowned" 2>&1)" != "$want" ]; then
  echo "$unowned: the element header check did not report its empty header" >&2; fail=1
fi
[ $fail -eq 0 ] && echo "Windows modules: ok (exports, no debug sections, every routine __stdcall with its argument size, every element naming its gauge)"
exit $fail
