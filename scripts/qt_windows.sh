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

fail() {
    echo "Qt for Windows: $*" >&2
    exit 1
}

if [ -f "$prefix/.norumito-complete" ]; then
    echo "$prefix"
    exit 0
fi

start=$(date +%s)
ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_QT_WINDOWS_PACKAGES[@]}" >&2
qt_version=$(norumito_qt_version)
prefix=$cache/qt6-windows-$qt_version
build=$cache/qt6-windows-build
mkdir -p "$cache"

# 1. Debian's qtbase source, unpacked once for both Qt builds (qt_source.sh).
src_dir=$(qt_base_source "Qt for Windows") || exit 1

# 2. Configure, once. A configure that did not finish is started again.
if [ ! -f "$build/build.ninja" ]; then
    rm -rf "$build"
    mkdir -p "$build"
    echo >&2 "Qt for Windows: configuring (half a minute)"
    opts=(
        -G Ninja
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake"
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix"
        -DBUILD_SHARED_LIBS=ON
        -DQT_HOST_PATH=/usr
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
        # Modules the programs do not use.
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
        -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
        # Debian's source has no wintab.h; no ICU for Windows here (Shift-JIS
        # goes through Windows' own code page 932); no TLS.
        -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF
        # Qt's bundled copies of the third-party libraries, not the host's.
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
        -DFEATURE_system_textmarkdownreader=OFF
    )
    if ! cmake -S "$src_dir" -B "$build" "${opts[@]}" >"$cache/qt6-windows-configure.log" 2>&1; then
        rm -f "$build/build.ninja"
        fail "configure failed; see $cache/qt6-windows-configure.log"
    fi
fi

# 3. Build, with one progress line that is rewritten on a terminal and
# printed once a minute otherwise.
log=$cache/qt6-windows-build.log
echo >&2 "Qt for Windows: building (30 to 40 minutes on 2 cores the first time; log in $log)"
qt_build_with_progress "Qt for Windows" "$build" "$log" "$start" ||
    fail "the build failed: $(grep -m1 -E 'error:|FAILED:' "$log" || echo "see $log")"

# 4. Install, and mark the install complete only at the very end.
cmake --install "$build" >"$cache/qt6-windows-install.log" 2>&1 ||
    fail "the install failed; see $cache/qt6-windows-install.log"
touch "$prefix/.norumito-complete"
echo >&2 "Qt for Windows: made in $(($(date +%s) - start)) s (fetch, configure, build, install), installed in $prefix"
echo "$prefix"
