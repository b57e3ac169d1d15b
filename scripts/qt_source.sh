# Shared by the scripts that build Qt once per machine (qt_windows.sh,
# qt_web.sh): where the cache is, the Qt version, this machine's qtbase
# source unpacked once (for Qt for Windows), and a build with one progress
# line.

# The cache: one fixed folder on the machine (NORUMITO_QT_CACHE, or the older
# NORUMITO_QT_WINDOWS_CACHE; /var/cache/norumito as root, ~/.cache/norumito
# otherwise), so that a later run and CI on the same machine find it again.
norumito_qt_cache() {
    if [ -n "${NORUMITO_QT_CACHE:-}" ]; then
        echo "$NORUMITO_QT_CACHE"
    elif [ -n "${NORUMITO_QT_WINDOWS_CACHE:-}" ]; then
        echo "$NORUMITO_QT_WINDOWS_CACHE"
    elif [ "$(id -u)" -eq 0 ]; then
        echo /var/cache/norumito
    else
        echo "${XDG_CACHE_HOME:-$HOME/.cache}/norumito"
    fi
}

# The Qt version of this machine's Qt (whose tools, moc, rcc and uic, the
# cross-builds use), empty when Qt's packages are not installed yet.
norumito_qt_version() {
    dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null | sed 's/[+-].*//' || true
}

# qt_base_source WHO: unpacks the source package of this machine's qtbase into
# the cache (once; an interrupted unpack is done again) and prints its folder.
# WHO names the calling build in its messages. Needs dpkg-dev.
qt_base_source() {
    local who=$1 cache src_root src_dir version
    cache=$(norumito_qt_cache)
    src_root=$cache/qt6-base-src
    version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
    mkdir -p "$src_root"
    src_dir=$(find "$src_root" -mindepth 1 -maxdepth 1 -type d -name "qt6-base-$(norumito_qt_version)*" 2>/dev/null | head -n 1)
    if [ -n "$src_dir" ] && [ -f "$src_dir/.norumito-unpacked" ]; then
        echo "$src_dir"
        return 0
    fi
    [ "$(id -u)" -eq 0 ] || [ -n "$(apt-get source --print-uris qt6-base 2>/dev/null)" ] || {
        echo "$who: the source package needs a deb-src entry; run this once as root." >&2
        return 1
    }
    # The source entry lives in a file of its own, made from the binary
    # packages' own entries (in either format), so that nothing that reads
    # the binary list is disturbed.
    local list=/etc/apt/sources.list.d/norumito-source.sources binary lists
    if [ "$(id -u)" -eq 0 ] && [ ! -f "$list" ] && [ ! -f "${list%.sources}.list" ]; then
        binary=$(grep -l -E '^Types:.*(^|[[:space:]])deb([[:space:]]|$)' /etc/apt/sources.list.d/*.sources \
            2>/dev/null | grep -v norumito-source | head -n 1 || true)
        lists=$(grep -l -E '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            grep -v norumito-source || true)
        if [ -n "$binary" ]; then
            sed 's/^Types:.*/Types: deb-src/' "$binary" >"$list"
        elif [ -n "$lists" ]; then
            list=${list%.sources}.list
            # shellcheck disable=SC2086
            grep -h -E '^deb ' $lists | sed 's/^deb /deb-src /' >"$list"
        else
            echo "$who: no Debian package source found in /etc/apt to add the source entry to." >&2
            return 1
        fi
        apt-get update -qq || {
            echo "$who: apt-get update failed after adding $list." >&2
            return 1
        }
    fi
    rm -rf "$src_root"/qt6-base-*
    echo >&2 "$who: fetching and unpacking the source of qt6-base $version"
    (cd "$src_root" && apt-get source -qq "qt6-base=$version" >"$src_root/fetch.log" 2>&1) || {
        echo "$who: the source package could not be fetched; see $src_root/fetch.log" >&2
        return 1
    }
    src_dir=$(find "$src_root" -mindepth 1 -maxdepth 1 -type d -name "qt6-base-*" | head -n 1)
    [ -n "$src_dir" ] || {
        echo "$who: the source package unpacked to no folder; see $src_root/fetch.log" >&2
        return 1
    }
    touch "$src_dir/.norumito-unpacked"
    echo "$src_dir"
}

# qt_build_with_progress WHO BUILD LOG START: builds the configured tree BUILD
# with one progress line that is rewritten on a terminal and printed once a
# minute otherwise; the whole output goes to LOG. Returns the build's status.
qt_build_with_progress() {
    local who=$1 build=$2 log=$3 start=$4 rc
    set +e
    NINJA_STATUS='[%f/%t] ' cmake --build "$build" --parallel "$(nproc)" 2>&1 | {
        last=0
        while IFS= read -r line; do
            echo "$line" >>"$log"
            case $line in
            \[*/*\]*)
                now=$(date +%s)
                status=${line%%]*}]
                if [ -t 2 ]; then
                    printf >&2 '\r%s: %s %d min' "$who" "$status" $(((now - start) / 60))
                elif [ $((now - last)) -ge 60 ]; then
                    echo >&2 "$who: $status $(((now - start) / 60)) min"
                    last=$now
                fi
                ;;
            esac
        done
        if [ -t 2 ]; then echo >&2; fi
    }
    rc=${PIPESTATUS[0]}
    set -e
    return "$rc"
}

# What both Qt builds configure alike: this machine's Qt tools for moc, rcc
# and uic, no examples or tests, and Qt's bundled copies of the third-party
# libraries rather than the host's.
QT_COMMON_OPTIONS=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
    -DFEATURE_system_textmarkdownreader=OFF
)

# qt_stamp FEATURE...: a short digest of what decides what a Qt build holds:
# the Qt version, the shared options and the build's own feature options. It
# is kept in the install's .norumito-complete and beside the configured tree,
# so that a changed option builds Qt again rather than keeping an install
# made with other features. Paths (the toolchain file in the checkout) are
# left out: the same options from another clone give the same digest.
qt_stamp() {
    { norumito_qt_version; printf '%s\n' "${QT_COMMON_OPTIONS[@]}" "$@"; } | sha256sum | cut -c1-16
}

# qt_built PREFIX STAMP: whether PREFIX holds a finished install made with STAMP.
qt_built() {
    [ -f "$1/.norumito-complete" ] && [ "$(cat "$1/.norumito-complete")" = "$2" ]
}

# qt_lock NAME: waits while another run on this machine builds the Qt named
# NAME (windows, web), and holds the lock until the script ends: two builds
# in one build folder would spoil each other's files. A script that waited
# looks again whether the other run made what it needs.
qt_lock() {
    local cache
    cache=$(norumito_qt_cache)
    mkdir -p "$cache"
    exec 9>"$cache/qt6-$1.lock"
    if ! flock -n 9; then
        echo >&2 "Qt for $1: another run on this machine is building it; waiting for it"
        flock 9
    fi
}

# qt_make WHO NAME SRC PREFIX START STAMP OPTION...: configures Qt's source
# SRC into the cache's qt6-NAME-build with QT_COMMON_OPTIONS and the OPTIONs
# (once for a STAMP; a configure that did not finish, or one made with other
# options, is started again), builds it with a progress line, installs it
# into PREFIX (emptied first, so that nothing of an install with other
# features stays) and marks the install complete only at the very end. Logs
# go to the cache's qt6-NAME-*.log; a failure ends the script with one line
# naming the cause.
qt_make() {
    local who=$1 name=$2 src=$3 prefix=$4 start=$5 stamp=$6 cache build log
    shift 6
    cache=$(norumito_qt_cache)
    build=$cache/qt6-$name-build
    log=$cache/qt6-$name-configure.log
    if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/.norumito-stamp" 2>/dev/null)" != "$stamp" ]; then
        rm -rf "$build"
        mkdir -p "$build"
        echo >&2 "$who: configuring"
        if ! cmake -S "$src" -B "$build" "${QT_COMMON_OPTIONS[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" \
            >"$log" 2>&1; then
            rm -f "$build/build.ninja"
            echo >&2 "$who: configure failed: $(grep -m1 -E 'CMake Error|ERROR' "$log" || true) (see $log)"
            exit 1
        fi
        echo "$stamp" >"$build/.norumito-stamp"
    fi
    log=$cache/qt6-$name-build.log
    echo >&2 "$who: building (log in $log)"
    if ! qt_build_with_progress "$who" "$build" "$log" "$start"; then
        echo >&2 "$who: the build failed: $(grep -m1 -E 'error:|FAILED:' "$log" || echo "see $log")"
        exit 1
    fi
    log=$cache/qt6-$name-install.log
    rm -rf "$prefix"
    if ! cmake --install "$build" >"$log" 2>&1; then
        echo >&2 "$who: the install failed; see $log"
        exit 1
    fi
    echo "$stamp" >"$prefix/.norumito-complete"
    echo >&2 "$who: made in $(($(date +%s) - start)) s, installed in $prefix"
}
