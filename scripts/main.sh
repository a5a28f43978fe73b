#!/usr/bin/env bash
# The main job: build the panel host and both gauge modules, then fly the
# bundled scenario and print its event log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRIX_BUILD_TESTS=OFF >/dev/null
cmake --build build
build/bin/tovrix run scenarios/vsi_climb.json "$@"
