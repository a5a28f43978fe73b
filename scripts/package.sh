#!/usr/bin/env bash
# Builds the user's package: the Windows build (both modules, GaugeSound.dll)
# zipped in the layout of the simulator's main folder, with the wave files,
# an example panel configuration and the installation text, named after the
# project's version. Prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
rm -f build-windows/package/TOVRIX*.zip
(cd build-windows && cpack -G ZIP >/dev/null)
echo "build-windows/package/TOVRIX-$version.zip"
