#!/usr/bin/env bash
# Every test: the native build under AddressSanitizer and
# UndefinedBehaviorSanitizer with all its tests, the frame-cost guard, each
# fuzz target for a few seconds, then the 32-bit Windows build cross-compiled with MinGW (both
# modules, GaugeSound.dll, tovrix.exe):
# the modules' exports checked, the Windows host run under Wine against the
# native one, the live link's Windows module recorded natively, and the
# user's package built and checked.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh tests
jobs=$(nproc)

# Every C and C++ source as .clang-format lays it out, and every include
# running one way down the layers.
scripts/check-format.sh
scripts/check-includes.sh

# The presets (CMakePresets.json): ci is the dev preset in build-test,
# warnings as errors and the sanitizers; windows the cross build.
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
# The frame-cost guard: the whole-panel frame of the default flight within
# 10,000 instructions under callgrind (the cost preset: a RelWithDebInfo
# build of the program, both modules and GaugeSound; about 80 s on 2 cores).
scripts/frame-cost.sh
# Every fuzz target briefly, from its seeds (scripts/fuzz.sh 600 for a real run).
scripts/fuzz.sh 3
# The live bench in headless Chromium: tovrix serve driven through its page.
TOVRIX=build-test/bin/tovrix node --test tests/browser/bench.test.mjs
# The bench in feed mode, fed by a stand-in for the simulator's link.
TOVRIX=build-test/bin/tovrix node --test tests/browser/feed.test.mjs

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
scripts/check-windows-modules.sh build-windows
scripts/check-windows-host.sh build-test/bin/tovrix build-windows
scripts/check-windows-link.sh build-test/bin/tovrix build-windows
scripts/package.sh >/dev/null
scripts/check-windows-package.sh build-windows
echo "All tests passed."
