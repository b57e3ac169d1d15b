#!/usr/bin/env bash
# Builds Qt for the browser (Qt for WebAssembly, qtbase only, static, one
# thread) from Debian's own source package with Debian's emscripten, and
# installs it into the cache outside the checkout that Qt for Windows uses:
#
#   scripts/qt_web.sh            build it unless it is there, print its path
#                                (the one line on standard output; progress
#                                goes to standard error)
#   scripts/qt_web.sh --path     print where it is (or would be) and stop
#   scripts/qt_web.sh --check    succeed when it is built, with the options
#                                below, and stop
#   scripts/qt_web.sh --env      print the environment lines (export ...) that
#                                emscripten needs on this machine, and stop
#
# Safe to run again: a finished install is kept as it is, and an interrupted
# build goes on where it stopped. Only what the pupil's program links is
# built: Core, Gui, Widgets and the browser's platform plugin (which needs
# OpenGL and EGL, WebGL underneath). The feature set below is decided once:
# a changed feature builds Qt again from the start.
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

# What is switched on and off: one list for both of Qt's versions.
source "$here/scripts/qt_web_features.sh"
stamp=$(qt_stamp "${features[@]}")

case ${1:-} in
--path)
    echo "$prefix"
    exit 0
    ;;
--env)
    web_env
    exit 0
    ;;
--check)
    qt_built "$prefix" "$stamp"
    exit
    ;;
esac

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

if qt_built "$prefix" "$stamp"; then
    make_emsdk
    echo "$prefix"
    exit 0
fi

start=$(date +%s)
ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_QT_WEB_PACKAGES[@]}" >&2
# Again: on a new machine qt6-base-dev, whose version names the install and
# goes into the digest, has only now been installed.
qt_version=$(norumito_qt_version)
prefix=$cache/qt6-web-$qt_version
stamp=$(qt_stamp "${features[@]}")
mkdir -p "$cache"
src_dir=$(qt_base_source "Qt for the browser") || exit 1
make_emsdk
eval "$(web_env)"

# 1. Configure (once), build, install.
qt_make "Qt for the browser" web "$src_dir" "$prefix" "$start" "$stamp" \
    -DCMAKE_TOOLCHAIN_FILE="$emsdk/upstream/emscripten/cmake/Modules/Platform/Emscripten.cmake" \
    -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten -DBUILD_SHARED_LIBS=OFF "${features[@]}"
echo "$prefix"
