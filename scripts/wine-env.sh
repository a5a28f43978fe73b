# Sourced by the Windows checks, with $build the Windows build folder: a Wine
# prefix of our own in $build/wine-prefix (32-bit, without the Mono and Gecko
# installers), created on first use, and one Wine server kept up until the
# sourcing script exits. The checks run many Wine programs, some in
# parallel; a server that shut down while another run connects breaks that
# run.
export WINEPREFIX=$PWD/$build/wine-prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot --init >/dev/null 2>&1
