#!/usr/bin/env bash
# The main job: build the panel host, both gauge modules and the cockpit
# sounds, then fly the bundled default flight. It writes out/events.jsonl,
# out/cockpit.wav, out/timeline.svg and out/pictures/ (or into --out DIR) and
# prints every aural event with its time and cause. The build talks on stderr, so that
# stdout holds the table alone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset user >/dev/null
cmake --build --preset user >&2
build/bin/tovrix run "$@"
