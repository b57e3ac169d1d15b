#!/usr/bin/env bash
# Makes a fresh 64-bit Wine folder at PREFIX, without Wine's Mono and Gecko
# (nothing here needs them) and without a display, and waits until Wine has
# finished setting it up.
#   wineprefix.sh PREFIX
set -euo pipefail
export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
mkdir -p "$WINEPREFIX"
DISPLAY= "$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
