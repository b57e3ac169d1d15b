#!/usr/bin/env bash
# Builds Qt for Windows (qtbase only) from Debian's own source package, cross-
# compiled with MinGW-w64, and installs it into a cache outside the checkout:
#
#   scripts/qt_windows.sh            build it unless it is there, print its path
#                                    (the one line on standard output; progress
#                                    goes to standard error)
#   scripts/qt_windows.sh --path     print where it is (or would be) and stop
#   scripts/qt_windows.sh --check    succeed when it is built, with the options
#                                    below, and stop
#
# The cache is one fixed folder on the machine (NORUMITO_QT_CACHE, or the older
# NORUMITO_QT_WINDOWS_CACHE; /var/cache/norumito as root, ~/.cache/norumito
# otherwise: norumito_qt_cache in qt_source.sh), so that a later run and CI on
# the same machine find it again. Safe to run again: a finished install is
# kept as it is, and an interrupted build goes on where it stopped (Ninja
# rebuilds only what is missing). It takes over an hour on 2 cores (README:
# 71 minutes from the unpacked source, beside the other builds and checks of a
# new machine).
#
# It is the same Qt version as this machine's Qt, whose tools (moc, rcc, uic)
# the cross-build uses. Only what the programs and their tests need is built:
# Core, Gui, Widgets, Network (the one-copy rule's local socket),
# PrintSupport and Test, with the windows, offscreen and minimal platform
# plugins and the windowsvista style. The feature set below is decided once:
# a changed feature builds Qt again from the start.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/common.sh"

source "$here/scripts/qt_source.sh"

cache=$(norumito_qt_cache)

# What is switched off, each a whole part of Qt that no window of the pupil's
# program or the teacher's tool uses.
features=(
    # Smaller code, and a build a quarter quicker than -O2 and -O3 (Core and
    # Gui): a drill's windows need no more speed than -Os gives them.
    -DFEATURE_optimize_size=ON
    # Modules.
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
    # Debian's source has no wintab.h; no ICU for Windows here (Shift-JIS
    # goes through Windows' own code page 932); no TLS (the one-copy rule's
    # socket is local), so no schannel plugin either.
    -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=OFF
    # Touch over the network (TUIO), JPEG and GIF pictures, animations.
    # Direct2D stays on: Gui builds its DirectWrite font engine only with it,
    # and PrintSupport's Windows print engine calls that engine whenever
    # DirectWrite is there, so without Direct2D Qt6PrintSupport.dll does not
    # link. Direct 2D 1.1 is only the separate direct2d platform plugin (a
    # second copy of the windows plugin drawn through Direct2D), which
    # nothing loads: the programs use the windows plugin.
    -DFEATURE_direct2d1_1=OFF
    -DFEATURE_tuiotouch=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_movie=OFF -DFEATURE_textodfwriter=OFF
    # Widgets and dialogs no window shows (the print preview goes with the
    # graphics view; printing itself stays).
    -DFEATURE_graphicsview=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF
    -DFEATURE_mdiarea=OFF -DFEATURE_wizard=OFF -DFEATURE_dockwidget=OFF
)
stamp=$(qt_stamp "${features[@]}")
qt_version=$(norumito_qt_version)
prefix=$cache/qt6-windows-${qt_version:-unknown}
case ${1:-} in
--path)
    echo "$prefix"
    exit 0
    ;;
--check)
    qt_built "$prefix" "$stamp"
    exit
    ;;
esac

if qt_built "$prefix" "$stamp"; then
    echo "$prefix"
    exit 0
fi
qt_lock windows
if qt_built "$prefix" "$stamp"; then
    echo "$prefix"
    exit 0
fi

start=$(date +%s)
ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_QT_WINDOWS_PACKAGES[@]}" >&2
# Again: on a new machine qt6-base-dev, whose version names the install and
# goes into the digest, has only now been installed.
qt_version=$(norumito_qt_version)
prefix=$cache/qt6-windows-$qt_version
stamp=$(qt_stamp "${features[@]}")
mkdir -p "$cache"

# 1. Debian's qtbase source, unpacked once for both Qt builds (qt_source.sh).
src_dir=$(qt_base_source "Qt for Windows") || exit 1

# 2. Configure (once), build, install.
qt_make "Qt for Windows" windows "$src_dir" "$prefix" "$start" "$stamp" \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DBUILD_SHARED_LIBS=ON "${features[@]}"
echo "$prefix"
