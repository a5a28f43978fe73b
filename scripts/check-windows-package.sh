#!/usr/bin/env bash
# Checks the user's package as a simulator user installs it: unpacked into a
# folder that stands for the simulator's main one, ours GaugeSound.dll copied
# beside the program as the install text says where none is, and tovrix.exe
# in the simulator program's place.
#  - the files of the layout are there, the modules those of the build, and
#    nothing that unpacking would put over a GaugeSound.dll already there;
#  - the example panel configuration places every gauge the modules list,
#    and nothing else;
#  - flown from the unpacked gauge folder under Wine, the modules find
#    GaugeSound where the package puts it: the sound scenarios and the
#    default flight give the event logs they give from the build;
#  - every wave file the gauges played in those runs is in sound/TOVRIX;
#  - the bench's bench.cmd, run as the user double-clicks it, serves the
#    example panel from the installed gauges: the panel the build's bench
#    serves, its bitmaps, its page and the sounds;
#  - the zip and the install text carry the project's version, and the
#    install text's removal section names everything the zip installs while
#    keeping GaugeSound.dll.
# Usage: scripts/check-windows-package.sh WINDOWS_BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?folder of the Windows build}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package: $build/CMakeCache.txt names no project version" >&2; exit 1; }
zip=$build/package/TOVRIX-$version.zip
[ -f "$zip" ] || { echo "package: $zip not found (scripts/package.sh builds it)" >&2; exit 1; }
root=$build/package-check
rm -rf "$root"
mkdir -p "$root"
(cd "$root" && cmake -E tar xf "$OLDPWD/$zip")

fail=0
report() { echo "package: $*" >&2; fail=1; }

# The install text: its version, and a removal section that names every
# module, every folder and the text itself as the zip lays them out (in
# Windows' spelling), and keeps GaugeSound.dll.
install_text=$(tr -d '\r' <"$root/INSTALL-TOVRIX.txt")
grep -q "^TOVRIX $version:" <<<"$install_text" || report "INSTALL-TOVRIX.txt: the title does not name version $version"
# A section runs from its underlined heading to the next one.
removal=$(awk '/^-+$/ { if (on) { done = 1; exit } if (prev == "Removing") on = 1; prev = $0; next }
               on { if (have) print held; held = $0; have = 1 }
               { prev = $0 }
               END { if (on && !done && have) print held }' <<<"$install_text" | tr -s ' \n' ' ')
[ -n "$removal" ] || report "INSTALL-TOVRIX.txt: no section Removing"
while read -r entry; do
  case $entry in
    Gauges/*) item=$entry ;;
    sound/*) item=$(cut -d/ -f1-2 <<<"$entry") ;;
    *) item=${entry%%/*} ;;
  esac
  item=${item//\//\\}
  grep -qF "$item" <<<"$removal" || report "INSTALL-TOVRIX.txt: removing forgets $item"
done < <(cmake -E tar tf "$zip" | grep -v '/$')
grep -qF "Keep GaugeSound.dll" <<<"$removal" || report "INSTALL-TOVRIX.txt: removing does not keep GaugeSound.dll"

for file in "TOVRIX GaugeSound/GaugeSound.dll" Gauges/TOVRIX.gau Gauges/TOVRIX_PNLFLD.gau Gauges/TOVRIX_LINK.gau INSTALL-TOVRIX.txt "TOVRIX example/panel.cfg" "TOVRIX example/TOVRIX_LINK.cfg" \
  "TOVRIX bench/bench.cmd" "TOVRIX bench/bin/tovrix.exe" "TOVRIX bench/bin/GaugeSound.dll" "TOVRIX bench/share/tovrix/web/index.html" \
  "TOVRIX bench/share/tovrix/gauges.json" "TOVRIX bench/share/tovrix/scenarios/default_flight.json"; do
  [ -f "$root/$file" ] || report "$file missing"
done
[ ! -e "$root/GaugeSound.dll" ] || report "GaugeSound.dll at the top: unpacking would replace the user's own"
for module in Gauges/TOVRIX.gau Gauges/TOVRIX_PNLFLD.gau Gauges/TOVRIX_LINK.gau "TOVRIX GaugeSound/GaugeSound.dll" "TOVRIX bench/bin/GaugeSound.dll"; do
  cmp -s "$root/$module" "$build/lib/$(basename "$module")" || report "$module is not the one built"
done
cmp -s "$root/TOVRIX bench/bin/tovrix.exe" "$build/bin/tovrix.exe" || report "TOVRIX bench/bin/tovrix.exe is not the one built"
for file in "$build"/share/tovrix/web/* "$build"/share/tovrix/scenarios/* "$build"/share/tovrix/gauges.json; do
  part=${file#"$build"/share/tovrix/}
  cmp -s "$file" "$root/TOVRIX bench/share/tovrix/$part" || report "TOVRIX bench/share/tovrix/$part is not the build's"
done
for text in INSTALL-TOVRIX.txt "TOVRIX example/panel.cfg" "TOVRIX example/TOVRIX_LINK.cfg" "TOVRIX bench/bench.cmd"; do
  [ "$(grep -c $'\r$' "$root/$text")" = "$(wc -l <"$root/$text")" ] || report "$text: not every line ends in CR LF"
done

source scripts/wine-env.sh
cp "$build/bin/tovrix.exe" "$root/"
cp "$root/TOVRIX GaugeSound/GaugeSound.dll" "$root/"  # install step 3, no GaugeSound.dll there before
host() { (cd "$root" && wine tovrix.exe --modules Gauges "$@"); }

# The panel configuration's gauge lines: gaugeNN=MODULE!GAUGE, x, y[, width[, height]]
panel="$root/TOVRIX example/panel.cfg"
bad_lines=$(tr -d '\r' <"$panel" | grep '^gauge' | grep -Ev '^gauge[0-9]+=[A-Za-z0-9_]+![A-Za-z0-9_]+( *, *-?[0-9]+){2,4} *$' || true)
[ -z "$bad_lines" ] || report "panel.cfg: malformed gauge lines: $bad_lines"
placed=$(tr -d '\r' <"$panel" | sed -n 's/^gauge[0-9]*=\([^,]*\),.*/\1/p' | sort -u)
listed=$(host list | sort -u)
[ "$(echo "$listed" | wc -l)" = 26 ] || report "the unpacked modules list $(echo "$listed" | wc -l) gauges, expected 26"
[ "$placed" = "$listed" ] || report "panel.cfg places other gauges than the modules list:
$(diff <(echo "$listed") <(echo "$placed") | grep '^[<>]')"

for scenario in tests/windows/binding_remove_in_turn.json tests/windows/whole_panel_flight.json scenarios/default_flight.json; do
  name=$(basename "$scenario" .json)
  wine "$build/bin/tovrix.exe" run "$scenario" --trace --events - >"$root/$name.build.jsonl"
  host run "../../$scenario" --trace --events - >"$root/$name.jsonl"
  cmp -s "$root/$name.jsonl" "$root/$name.build.jsonl" ||
    report "$name: the unpacked package gives another event log than the build"
done

played=$(cat "$root"/*.build.jsonl | jq -r 'select(.event == "play") | .file' | sort -u)
[ -n "$played" ] || report "the Wine runs played no sound to look for"
while read -r file; do
  name=${file#sound\\TOVRIX\\}
  [ -f "$root/sound/TOVRIX/$name" ] || report "sound/TOVRIX/$name missing (played as $file)"
done <<<"$played"

# The address a bench prints into FILE once it listens (at most 60 s), or
# nothing.
bench_address() {
  local url=""
  for _ in $(seq 600); do
    url=$(tr -d '\r' <"$1" | sed -n 's/^tovrix: serving the bench at \(http[^[:space:]]*\)\/$/\1/p' | head -1)
    [ -n "$url" ] && break
    sleep 0.1
  done
  echo "$url"
}

# The bench as bench.cmd starts it, from another folder, on a free port; the
# browser it asks for is not started here (nor any program Wine would run
# for it), so it warns. Its panel is the build's bench's, but for the file
# name; it shows the installed modules' bitmaps and plays the installed sounds.
top=$(realpath "$root")
bench_out=$top/bench.out build_out=$top/build-bench.out
: >"$bench_out"
: >"$build_out"
(cd "$top/TOVRIX example" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebrowser.exe=d" \
  wine cmd /c "$(winepath -w "$top/TOVRIX bench/bench.cmd" 2>/dev/null)" --port 0 >"$bench_out" 2>"$top/bench.err") &
bench_url=$(bench_address "$bench_out")
# The build's panel, its windows' faces beside it as the simulator wants them.
mkdir -p "$top/build-panel"
cp panels/panel.cfg "$build"/art/panel/*.bmp "$top/build-panel/"
wine "$build/bin/tovrix.exe" serve --port 0 --panel "$top/build-panel/panel.cfg" >"$build_out" 2>/dev/null &
build_bench=$!
build_url=$(bench_address "$build_out")
if [ -z "$bench_url" ] || [ -z "$build_url" ]; then
  report "TOVRIX bench/bench.cmd: the bench did not start: $(tr -d '\r' <"$root/bench.err" | head -3)"
else
  panel() { curl -sS --fail --max-time 20 "$1/api/panel" | jq -S 'del(.source)'; }
  [ "$(panel "$bench_url")" = "$(panel "$build_url")" ] ||
    report "TOVRIX bench/bench.cmd: the bench serves another panel than the build's"
  bitmap=$(curl -sS --fail --max-time 20 "$bench_url/api/state" |
    jq -r 'first(.display.gauges[] | .module as $m | .items[] | select(.bitmap != null) | "\($m)/\(.bitmap)")')
  for path in / /gallery.html /api/gauges "/api/bitmap/$bitmap.png" /sound/TOVRIX/ZV4Signs.wav; do
    curl -sS --fail --max-time 20 -o "$root/answer" "$bench_url$path" || report "TOVRIX bench/bench.cmd: $path is not served"
  done
  grep -q "could not be started" <(tr -d '\r' <"$root/bench.err") ||
    report "TOVRIX bench/bench.cmd: no word of the browser it was to open"
fi
kill "$build_bench" 2>/dev/null || true

[ $fail -eq 0 ] && echo "Package: $(cmake -E tar tf "$zip" | grep -vc '/$') files in the simulator's layout"
exit $fail
