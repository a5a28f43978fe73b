#!/usr/bin/env bash
# Checks that includes run one way, from apps/ down to frame/: every
# `#include "FOLDER/..."` in a layer's sources names a folder the layer may
# use. One line per include against the order, naming the file, the include
# and the rule; status 1 if there is any.
# Usage: scripts/check-includes.sh [ROOT]   (default: this source tree)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

gauges="frame platform sound aural flight engine lighting modules resources link"
host="formats feed profile sim display render audio report bench apps"
# The layers' rules: the folders | the folders they never include | why.
rules=(
  "$gauges|$host|the gauge modules include nothing of the host"
  "gaugesound|$host|GaugeSound is a library of its own: it includes nothing of the host"
  "formats|profile sim display render audio report bench apps|the file formats sit below every other layer of the host"
  "feed|profile sim display render audio report bench apps|the live link's receiving end sits on the formats only"
  "profile|display render audio report bench apps|flight profiles sit on the formats and the simulation only"
  "sim|profile display render audio report bench apps|the simulation runs below the display, the painters, the audio track, the report and the bench"
  "display|render audio report bench apps|the display sits below the painters, the report and the bench"
  "render|audio report bench apps|the painters sit below the report and the bench"
  "audio|display render report bench apps|the audio track sits on the simulation only"
  "report|bench apps|the report sits below the bench and the command"
  "bench|apps|the bench sits below the command"
)

fail=0
for rule in "${rules[@]}"; do
  IFS='|' read -r layers banned why <<<"$rule"
  for layer in $layers; do
    [ -d "$layer" ] || continue
    while IFS= read -r hit; do
      file=${hit%%:*}
      rest=${hit#*:}
      line=${rest%%:*}
      include=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"${rest#*:}")
      # A name relative to the file's folder counts by the folder it reaches.
      target=$include
      [[ $include == ../* || $include == ./* ]] && target=$(realpath -m --relative-to=. "$(dirname "$file")/$include")
      top=${target%%/*}
      [ "$top" != "$target" ] || continue  # a file beside it
      for b in $banned; do
        if [ "$top" = "$b" ]; then
          echo "check-includes: $file:$line: #include \"$include\": $layer/ includes nothing of $b/ ($why)" >&2
          fail=1
        fi
      done
    done < <(grep -rnE --include='*.c' --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$layer" || true)
  done
done
if [ $fail = 1 ]; then
  echo "check-includes: includes against the layers' order (docs/architecture.md)" >&2
  exit 1
fi
echo "Includes: every layer includes only the layers below it"
