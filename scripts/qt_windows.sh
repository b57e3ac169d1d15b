#!/usr/bin/env bash
# Builds Qt for Windows (qtbase only) from Debian's own source package, cross-
# compiled with MinGW-w64, and installs it into a cache outside the checkout:
#
#   scripts/qt_windows.sh            build it unless it is there, print its path
#                                    (the one line on standard output; progress
#                                    goes to standard error)
#   scripts/qt_windows.sh --path     print where it is (or would be) and stop
#
# The cache is one fixed folder on the machine (NORUMITO_QT_WINDOWS_CACHE,
# /var/cache/norumito as root, ~/.cache/norumito otherwise), so that a later
# run and CI on the same machine find it again. Safe to run again: a finished
# install is kept as it is, and an interrupted build goes on where it stopped
# (Ninja rebuilds only what is missing). It takes 30 to 40 minutes on 2 cores.
#
# It is the same Qt version as this machine's Qt, whose tools (moc, rcc, uic)
# the cross-build uses. Only what the programs and their tests need is built:
# Core, Gui, Widgets, Network, PrintSupport and Test, with the windows,
# offscreen and minimal platform plugins and the windowsvista style. The
# feature set below is decided once: changing a feature rebuilds nearly
# everything.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/common.sh"

source "$here/scripts/qt_source.sh"

cache=$(norumito_qt_cache)
qt_version=$(norumito_qt_version)
prefix=$cache/qt6-windows-${qt_version:-unknown}
if [ "${1:-}" = "--path" ]; then
    echo "$prefix"
    exit 0
fi

if [ -f "$prefix/.norumito-complete" ]; then
    echo "$prefix"
    exit 0
fi

start=$(date +%s)
ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_QT_WINDOWS_PACKAGES[@]}" >&2
qt_version=$(norumito_qt_version)
prefix=$cache/qt6-windows-$qt_version
mkdir -p "$cache"

# 1. Debian's qtbase source, unpacked once for both Qt builds (qt_source.sh).
src_dir=$(qt_base_source "Qt for Windows") || exit 1

# 2. Configure (once), build, install.
options=(
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake"
    -DBUILD_SHARED_LIBS=ON
    # Modules the programs do not use.
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
    # Debian's source has no wintab.h; no ICU for Windows here (Shift-JIS
    # goes through Windows' own code page 932); no TLS.
    -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF
)
qt_make "Qt for Windows" windows "$src_dir" "$prefix" "$start" "${options[@]}"
echo "$prefix"
