#!/usr/bin/env bash
# Every test: the native build under AddressSanitizer and
# UndefinedBehaviorSanitizer with all its tests, then the 32-bit Windows
# build cross-compiled with MinGW (both modules, GaugeSound.dll, tovrix.exe):
# the modules' exports checked, the Windows host run under Wine against the
# native one, and the user's package built and checked.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh tests
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRIX_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-test --output-on-failure --no-tests=error -j "$jobs"
# The live bench in headless Chromium: tovrix serve driven through its page.
TOVRIX=build-test/bin/tovrix node --test tests/browser/bench.test.mjs

cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build-windows -j "$jobs"
scripts/check-windows-modules.sh build-windows
scripts/check-windows-host.sh build-test/bin/tovrix build-windows
scripts/package.sh >/dev/null
scripts/check-windows-package.sh build-windows
echo "All tests passed."
