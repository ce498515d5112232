#!/bin/sh
# run-under-wine.sh WINE64 PROGRAM.exe
# Runs a cross-compiled test program under Wine in a prefix of its own that
# is thrown away afterwards. Exits 77 (skipped) when Wine or the program is
# missing. Needs no display.
set -u
wine=${1:-}
exe=${2:-}
if [ -z "$wine" ] || [ ! -x "$wine" ]; then
    echo "wine64 is not installed (Debian package wine64): skipped"
    exit 77
fi
if [ -z "$exe" ] || [ ! -f "$exe" ]; then
    echo "no cross-compiled test program (Debian package g++-mingw-w64-x86-64): skipped"
    exit 77
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/plinder-wine.XXXXXX") || exit 1
wineserver="$(dirname "$wine")/wineserver"
cleanup() {
    [ -x "$wineserver" ] && WINEPREFIX="$prefix" "$wineserver" -k >/dev/null 2>&1
    rm -rf "$prefix"
}
trap cleanup EXIT INT TERM

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# Never offer to download Mono or Gecko on the first start.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

"$wine" "$exe"
