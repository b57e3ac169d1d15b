#!/usr/bin/env bash
# Runs the identity file module's table of cases:
#   run.sh native PROGRAM       the POSIX build, here
#   run.sh wine WINE PROGRAM    the Windows build, under Wine in a fresh prefix
# Everything happens in a temporary folder that is removed afterwards. Run as
# root, the program runs as the ordinary user nobody: root may write a
# read-only file, so only an ordinary user meets the read-only case as a
# pupil's login does (and Wine wants a prefix of the user that runs it).
set -euo pipefail
mode=$1
shift

work=$(mktemp -d /tmp/norumito-osfile.XXXXXX)
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$work"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
wineserver=
cleanup() {
    # Stops the Wine server of this run's own prefix, and only that one.
    if [ -n "$wineserver" ] && [ -d "$work/prefix" ]; then
        WINEPREFIX=$work/prefix "${as_user[@]}" "$wineserver" -k 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The program is copied into the temporary folder, which the user it runs as
# can always read, wherever the build tree is.
export HOME=$work TMPDIR=$work
cd "$work"
case $mode in
native)
    cp "$1" "$work/tst_osfile"
    "${as_user[@]}" "$work/tst_osfile"
    ;;
wine)
    wine=$1
    wineserver=$(dirname "$wine")/wineserver
    [ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
    cp "$2" "$work/tst_osfile.exe"
    # A fresh 64-bit prefix, no debug output, no display and no prompts for
    # Wine's Mono and Gecko (the table needs neither).
    export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    start=$(date +%s%N)
    "${as_user[@]}" "$wine" "$work/tst_osfile.exe"
    echo "Wine run, prefix included: $(( ($(date +%s%N) - start) / 1000000 )) ms"
    ;;
*)
    echo "usage: run.sh native PROGRAM | run.sh wine WINE PROGRAM" >&2
    exit 2
    ;;
esac
