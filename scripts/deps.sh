#!/usr/bin/env bash
# Installs the Debian packages the main job needs when missing; with
# "package" also what the Windows package is built with, with "tests" also
# what the tests need (and the browser tests' npm package).
# As root it runs apt-get; otherwise it prints the exact command and stops.
set -euo pipefail

# What the main job needs: the build, the art and the sounds.
packages=(
  cmake g++ ninja-build pkg-config
  nlohmann-json3-dev libcli11-dev
  libcairo2-dev libfontconfig-dev libpng-dev libimagequant-dev fonts-liberation fonts-dejavu-core
  libsndfile1-dev espeak-ng sox
  libcpp-httplib-dev
)
# The Windows cross build, for the package and the tests.
# Its bench encodes PNGs with stb (libstb-dev); cpp-httplib's source comes
# from Debian's archive at configure time (cmake/cross-httplib.cmake).
case "${1:-}" in package | tests) packages+=(g++-mingw-w64-i686 binutils-mingw-w64-i686 libstb-dev patch) ;; esac
# What the tests add: test and benchmark libraries, clang for the fuzz
# targets, Wine to run the Windows build, jq and netpbm (PNG pixels) for the checks,
# valgrind for the frame-cost guard.
if [ "${1:-}" = "tests" ]; then
  packages+=(libgtest-dev libbenchmark-dev clang clang-format wine wine32 jq netpbm chromium iproute2 valgrind)
  # The browser tests run on Node; the machine's own is used where there is one.
  command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
fi

# The browser tests' one npm package (playwright-core, which drives the
# system's Chromium and downloads no browser), as tests/browser's lock file pins it.
browser_packages() {
  [ "${1:-}" = "tests" ] || return 0
  local dir
  dir="$(dirname "$0")/../tests/browser"
  local pinned installed
  pinned=$(cd "$dir" && node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")
  installed=$(cd "$dir" && node -p "require('./node_modules/playwright-core/package.json').version" 2>/dev/null || true)
  if [ "$pinned" != "$installed" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  browser_packages "${1:-}"
  exit 0
fi

# wine32 (32-bit Wine, for the Windows tests) comes from the i386 architecture.
add_i386=""
if [[ " ${missing[*]} " == *" wine32 "* ]]; then
  dpkg --print-foreign-architectures | grep -qx i386 || add_i386="dpkg --add-architecture i386 && "
fi
line="${add_i386}apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them first (as root):" >&2
  echo "  $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
[ -n "$add_i386" ] && dpkg --add-architecture i386
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
browser_packages "${1:-}"
