#!/usr/bin/env bash
# Builds Qt 6.8 for the browser (Qt for WebAssembly, qtbase only, static, one
# thread) from Debian 13's qt6-base source with Debian 13's emscripten, inside
# the Debian 13 build root (scripts/debian13_root.sh), and installs it into
# the Qt cache beside Qt for Windows. This machine's own system stays on
# Debian 12, whose Qt 6.4 builds the desktop programs:
#
#   scripts/qt_web.sh            build it unless it is there, print its path
#                                (the one line on standard output; progress
#                                goes to standard error)
#   scripts/qt_web.sh --path     print where it is (or would be) and stop
#   scripts/qt_web.sh --check    succeed when it is built, with the options
#                                and patches below, and stop
#   scripts/qt_web.sh --env      print the environment lines (export ...) that
#                                emscripten needs inside the root, and stop
#
# Safe to run again: a finished install is kept, an interrupted build goes on
# where it stopped. The changes Qt 6.8 needs to build and run with Debian 13's
# emscripten are the patch files in scripts/qt_web_patches/, applied to the
# unpacked source in the order of their names; a changed patch unpacks the
# source anew and builds Qt again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/common.sh"
source "$here/scripts/qt_source.sh"

cache=$(norumito_qt_cache)
patches=$here/scripts/qt_web_patches
# Inside the root the script sees its own Debian 13 system; outside it, the
# root's package database tells Qt's version without entering it.
if [ -f /etc/debian_version ] && [ "${NORUMITO_IN_DEBIAN13_ROOT:-}" = 1 ]; then
    root=
else
    root=$(bash "$here/scripts/debian13_root.sh" --path)
fi
emsdk=/opt/norumito-emsdk

# This build's Qt is the root's (Debian 13's 6.8), not this machine's (6.4,
# which builds the desktop programs).
norumito_qt_version() {
    dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Version}' qt6-base-dev 2>/dev/null |
        sed 's/[+-].*//' || true
}
qt_version=$(norumito_qt_version)
prefix=$cache/qt6-web-${qt_version:-6.8}

web_env() {
    echo "export EMSDK=$emsdk"
    echo "export EMSDK_PYTHON=/usr/bin/python3"
    echo "export NODE_PATH=/usr/share/nodejs"
}

# What is switched off: modules the pupil's program does not use in the
# browser (one copy per page is kept by the page itself, not by a local
# socket), and what no window of the program shows, which is less to
# download. The teacher's check page (norumito-check-web) needs two more
# than the pupils' page: the PDF writer for its day sheet and the calendar
# of its date field. The pupils' program links none of the PDF writer; the
# calendar's code comes into it through Qt's accessibility of widgets
# (0.17 MB of WebAssembly, 57 KB of its gzip download). No OpenGL: Qt 6.8
# draws every window on a 2D canvas (0009-without-opengl.patch lets its
# browser platform build without it; 0.10 MB less to download).
features=(
    -DFEATURE_optimize_size=ON
    -DFEATURE_thread=OFF
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=OFF
    -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF
    -DFEATURE_pdf=ON -DFEATURE_textodfwriter=OFF -DFEATURE_movie=OFF
    -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_filedialog=OFF
    -DFEATURE_calendarwidget=ON -DFEATURE_mdiarea=OFF -DFEATURE_wizard=OFF
    -DFEATURE_dockwidget=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_graphicsview=OFF -DFEATURE_gestures=OFF
    -DINPUT_opengl=no
)
patch_digest() {
    cat "$patches"/*.patch 2>/dev/null | sha256sum | cut -c1-16
}
stamp=$(qt_stamp "${features[@]}" "patches:$(patch_digest)")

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
    [ -n "$qt_version" ] && qt_built "$prefix" "$stamp"
    exit
    ;;
--inside) ;;
*)
    if [ -n "$qt_version" ] && qt_built "$prefix" "$stamp"; then
        echo "$prefix"
        exit 0
    fi
    qt_lock web
    if [ -n "$qt_version" ] && qt_built "$prefix" "$stamp"; then
        echo "$prefix"
        exit 0
    fi
    bash "$here/scripts/debian13_root.sh" >/dev/null
    bash "$here/scripts/debian13_root.sh" --run "$here:$cache" \
        NORUMITO_IN_DEBIAN13_ROOT=1 NORUMITO_QT_CACHE="$cache" bash "$here/scripts/qt_web.sh" --inside
    exit
    ;;
esac

# From here on inside the root.
start=$(date +%s)

# Debian 13's qt6-base source, unpacked once into a folder of its own (the
# cache's qt6-base-src holds this machine's 6.4 source, for Qt for Windows), with the patches.
qt68_source() {
    local src_root=$cache/qt6-base-${qt_version}-src src_dir mark
    mark="$(patch_digest)"
    src_dir=$(find "$src_root" -mindepth 1 -maxdepth 1 -type d -name "qt6-base-*" 2>/dev/null | head -n 1)
    if [ -n "$src_dir" ] && [ "$(cat "$src_dir/.norumito-unpacked" 2>/dev/null)" = "$mark" ]; then
        echo "$src_dir"
        return 0
    fi
    rm -rf "$src_root"
    mkdir -p "$src_root"
    echo >&2 "Qt 6.8 for the browser: fetching and unpacking the source of qt6-base $qt_version"
    (cd "$src_root" && apt-get source -qq "qt6-base" >"$src_root/fetch.log" 2>&1) || {
        echo "Qt 6.8 for the browser: the source package could not be fetched; see $src_root/fetch.log" >&2
        return 1
    }
    src_dir=$(find "$src_root" -mindepth 1 -maxdepth 1 -type d -name "qt6-base-*" | head -n 1)
    local p
    for p in "$patches"/*.patch; do
        [ -e "$p" ] || continue
        patch -d "$src_dir" -p1 --forward --batch <"$p" >>"$src_root/fetch.log" 2>&1 || {
            echo "Qt 6.8 for the browser: $(basename "$p") does not apply; see $src_root/fetch.log" >&2
            return 1
        }
    done
    echo "$mark" >"$src_dir/.norumito-unpacked"
    echo "$src_dir"
}

# Qt's build asks for an EMSDK folder laid out as emscripten's own SDK
# installs it; inside the root it is made of links to Debian's emscripten.
make_emsdk() {
    local top=$emsdk/upstream/emscripten f
    [ -f "$emsdk/.norumito-complete" ] && return 0
    rm -rf "$emsdk"
    mkdir -p "$top"
    for f in /usr/share/emscripten/* /usr/share/emscripten/.emscripten; do
        [ -e "$f" ] && ln -s "$f" "$top/$(basename "$f")"
    done
    for f in emcc em++ emar emranlib emcmake emconfigure emmake; do
        [ -e "/usr/bin/$f" ] && ln -sf "/usr/bin/$f" "$top/$f"
    done
    echo "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'" >"$emsdk/.emscripten"
    touch "$emsdk/.norumito-complete"
}

src_dir=$(qt68_source) || exit 1
make_emsdk
eval "$(web_env)"
qt_make "Qt 6.8 for the browser" "web-$qt_version" "$src_dir" "$prefix" "$start" "$stamp" \
    -DCMAKE_TOOLCHAIN_FILE="$emsdk/upstream/emscripten/cmake/Modules/Platform/Emscripten.cmake" \
    -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten -DBUILD_SHARED_LIBS=OFF "${features[@]}"
echo "$prefix"
