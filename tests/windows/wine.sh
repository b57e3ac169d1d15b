#!/usr/bin/env bash
# Runs one program of the Windows build under Wine: the emulator of the
# windows-cross build's tests (ctest puts it before each test program).
#
#   wine.sh PROGRAM.exe [ARGUMENTS...]
#
# The Wine folder is NORUMITO_WINEPREFIX when set (test.sh makes one for the
# run and removes it afterwards), otherwise wineprefix/ in the build tree.
# Qt's libraries and MinGW's run-time are found through WINEPATH; the
# offscreen platform finds the fonts the layout is measured against (the IPA
# and Liberation look-alikes) in a folder of its own, since on Windows it
# reads fonts from one folder rather than from the system.
set -euo pipefail
program=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$(dirname "$program")" && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done && pwd)
qt=$(sed -n 's/^NORUMITO_QT_WINDOWS:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -d "$qt/bin" ] || { echo "wine.sh: no Qt for Windows at '$qt' (from $build/CMakeCache.txt)" >&2; exit 1; }

export WINEPREFIX=${NORUMITO_WINEPREFIX:-$build/wineprefix}
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
winpath() { echo "Z:${1//\//\\}"; }
export WINEPATH="$(winpath "$qt/bin");$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"

fonts=$build/wine-fonts
if [ ! -d "$fonts" ]; then
    # Made aside and moved into place, as tests start side by side.
    made=$(mktemp -d "$fonts.XXXXXX")
    for f in /usr/share/fonts/opentype/ipafont-gothic/*.tt[fc] /usr/share/fonts/truetype/liberation/*.ttf; do
        if [ -e "$f" ]; then ln -s "$f" "$made/"; fi
    done
    mv -T "$made" "$fonts" 2>/dev/null || rm -rf "$made"
fi
export QT_QPA_FONTDIR=$(winpath "$fonts")
# Qt Test and Qt's messages on Windows go to the debugger's output unless
# told to print: ctest reads what is printed.
export QT_FORCE_STDERR_LOGGING=1

# Wine keeps the Unix side's QT_... variables from Windows programs (they are
# meant for Linux's own Qt programs) and hands over WINEQT_... as QT_...:
# the test's QT_QPA_PLATFORM, QT_SCALE_FACTOR and the above go that way.
for name in $(compgen -e | grep '^QT_'); do
    export "WINE$name=${!name}"
done

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ ! -d "$WINEPREFIX" ]; then
    "$here/wineprefix.sh" "$WINEPREFIX"
fi
exec "$wine" "$program" "$@"
