#!/usr/bin/env bash
# Builds Qt for the browser (Qt for WebAssembly, qtbase only, static, one
# thread) from Debian's own source package with Debian's emscripten, and
# installs it into the cache outside the checkout that Qt for Windows uses:
#
#   scripts/qt_web.sh            build it unless it is there, print its path
#                                (the one line on standard output; progress
#                                goes to standard error)
#   scripts/qt_web.sh --path     print where it is (or would be) and stop
#   scripts/qt_web.sh --env      print the environment lines (export ...) that
#                                emscripten needs on this machine, and stop
#
# Safe to run again: a finished install is kept as it is, and an interrupted
# build goes on where it stopped. Only what the pupil's program links is
# built: Core, Gui, Widgets and the browser's platform plugin (which needs
# OpenGL and EGL, WebGL underneath). The feature set below is decided once:
# changing a feature rebuilds nearly everything.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/common.sh"
source "$here/scripts/qt_source.sh"

cache=$(norumito_qt_cache)
qt_version=$(norumito_qt_version)
prefix=$cache/qt6-web-${qt_version:-unknown}
emsdk=$cache/emsdk

# Qt's build asks for an EMSDK folder laid out as emscripten's own SDK
# installs it. Debian's emscripten lives in /usr/share/emscripten with its
# commands in /usr/bin, so the folder is made of links to those. The Python
# is named outright: emscripten starts it for every compiler call, and a
# slow python3 first on PATH makes each call take seconds. Its JavaScript
# optimiser finds Debian's acorn only through NODE_PATH.
web_env() {
    echo "export EMSDK=$emsdk"
    echo "export EMSDK_PYTHON=/usr/bin/python3"
    echo "export NODE_PATH=/usr/share/nodejs"
}

case ${1:-} in
--path)
    echo "$prefix"
    exit 0
    ;;
--env)
    web_env
    exit 0
    ;;
esac

fail() {
    echo "Qt for the browser: $*" >&2
    exit 1
}

make_emsdk() {
    local root=$emsdk/upstream/emscripten f
    if [ -f "$emsdk/.norumito-complete" ]; then
        return 0
    fi
    rm -rf "$emsdk"
    mkdir -p "$root"
    for f in /usr/share/emscripten/* /usr/share/emscripten/.emscripten; do
        ln -s "$f" "$root/$(basename "$f")"
    done
    for f in emcc em++ emar emranlib emcmake emconfigure emmake; do
        [ -e "/usr/bin/$f" ] && ln -sf "/usr/bin/$f" "$root/$f"
    done
    echo "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'" >"$emsdk/.emscripten"
    touch "$emsdk/.norumito-complete"
}

if [ -f "$prefix/.norumito-complete" ]; then
    make_emsdk
    echo "$prefix"
    exit 0
fi

start=$(date +%s)
ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_QT_WEB_PACKAGES[@]}" >&2
qt_version=$(norumito_qt_version)
prefix=$cache/qt6-web-$qt_version
build=$cache/qt6-web-build
mkdir -p "$cache"
src_dir=$(qt_base_source "Qt for the browser") || exit 1
make_emsdk
eval "$(web_env)"

# 1. Configure, once. A configure that did not finish is started again.
if [ ! -f "$build/build.ninja" ]; then
    rm -rf "$build"
    mkdir -p "$build"
    echo >&2 "Qt for the browser: configuring (about ten minutes)"
    opts=(
        -G Ninja
        -DCMAKE_TOOLCHAIN_FILE="$emsdk/upstream/emscripten/cmake/Modules/Platform/Emscripten.cmake"
        -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten
        -DCMAKE_BUILD_TYPE=Release
        -DFEATURE_optimize_size=ON
        -DCMAKE_INSTALL_PREFIX="$prefix"
        -DBUILD_SHARED_LIBS=OFF
        -DFEATURE_thread=OFF
        -DQT_HOST_PATH=/usr
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
        # Modules the pupil's program does not use in the browser (one copy
        # per page is kept by the page itself, not by a local socket).
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
        -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=OFF
        -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF
        # What no window of the program shows: less to download.
        -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_movie=OFF
        -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_filedialog=OFF
        -DFEATURE_calendarwidget=OFF -DFEATURE_mdiarea=OFF -DFEATURE_wizard=OFF
        -DFEATURE_dockwidget=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
        # Qt's bundled copies of the third-party libraries.
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
        -DFEATURE_system_textmarkdownreader=OFF
    )
    if ! cmake -S "$src_dir" -B "$build" "${opts[@]}" >"$cache/qt6-web-configure.log" 2>&1; then
        rm -f "$build/build.ninja"
        fail "configure failed: $(grep -m1 -E 'CMake Error|ERROR' "$cache/qt6-web-configure.log" || true) (see $cache/qt6-web-configure.log)"
    fi
fi

# 2. Build.
log=$cache/qt6-web-build.log
echo >&2 "Qt for the browser: building (log in $log)"
qt_build_with_progress "Qt for the browser" "$build" "$log" "$start" ||
    fail "the build failed: $(grep -m1 -E 'error:|FAILED:' "$log" || echo "see $log")"

# 3. Install, and mark the install complete only at the very end.
cmake --install "$build" >"$cache/qt6-web-install.log" 2>&1 ||
    fail "the install failed; see $cache/qt6-web-install.log"
touch "$prefix/.norumito-complete"
echo >&2 "Qt for the browser: made in $(($(date +%s) - start)) s (configure, build, install), installed in $prefix"
echo "$prefix"
