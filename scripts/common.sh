# Shared by the project's scripts (run.sh, test.sh, package.sh, bench.sh and
# those in scripts/): install what is missing, build, start Qt's own builds,
# prepare the program's working folder inside the build tree, and end on exit
# whatever they started.

# What a script started and must end with it (Qt's builds in the background,
# the sound server, a Wine folder and its server, temporary folders): each
# step added by at_exit runs once when the script exits, however it exits (its
# end, a failed command under set -e, exit 1 from a helper, Ctrl-C, a TERM),
# the last added first. This is the scripts' one EXIT trap: a script adds its
# steps here and sets no trap of its own.
NORUMITO_AT_EXIT=()
at_exit() { # COMMAND (one string, run by eval)
    NORUMITO_AT_EXIT=("$1" "${NORUMITO_AT_EXIT[@]}")
}
run_at_exit() {
    local status=$? step
    trap - EXIT
    for step in "${NORUMITO_AT_EXIT[@]}"; do
        eval "$step" || true
    done
    NORUMITO_AT_EXIT=()
    exit "$status"
}
trap run_at_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Qt's own Japanese texts (the input box's buttons, the file and print
# dialogs) come from qt6-translations-l10n; the start-up opens the X display
# through libxcb to tell an unreachable display in one line.
NORUMITO_PACKAGES=(cmake g++ make qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins
                   qt6-translations-l10n libxcb1-dev
                   fonts-ipafont-gothic fonts-liberation)

# The package build: dpkg-shlibdeps (dpkg-dev) and file, which CPack uses to
# find the package's dependencies.
NORUMITO_PACKAGE_PACKAGES=(dpkg-dev file)

# The test run also plays the shipped sounds through a real sound server,
# reads the teacher's printed sheet back from its PDF (pdfinfo, pdftotext),
# builds the accessibility test against the headers of Qt's platform layer,
# checks the installed files with Debian's own validators, starts the installed
# program on a virtual display with a session bus of its own
# (dbus-run-session), and builds and checks the package. The identity file's
# Windows module is cross-built with MinGW-w64 and tested under Wine, its
# table of cases on doctest (one header, no Qt needed). The Windows
# installer's check compares window shots of the controls it clicks
# (imagemagick). The screen reader's test runs Orca over the program with
# speech-dispatcher (its dummy output, no voice).
NORUMITO_TEST_PACKAGES=(pulseaudio pulseaudio-utils poppler-utils qt6-base-private-dev python3-fonttools
                        desktop-file-utils appstream groff-base xvfb xauth xdotool lintian
                        dbus-daemon g++-mingw-w64-x86-64-posix wine64 doctest-dev imagemagick clang-format
                        orca speech-dispatcher
                        "${NORUMITO_PACKAGE_PACKAGES[@]}")

# Qt for Windows, built once per machine from Debian's qtbase source by
# scripts/qt_windows.sh: the cross-compiler, Ninja, and dpkg-dev, which
# unpacks the source package.
NORUMITO_QT_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix ninja-build dpkg-dev perl)

# Qt for the browser (Qt 6.8), built once per machine by scripts/qt_web.sh
# inside a Debian 13 build root of its own (scripts/debian13_root.sh), which
# debootstrap makes: nothing of Debian 13 goes into this machine's system.
NORUMITO_QT_WEB_PACKAGES=(debootstrap)

# The browser build of the program and its checks (./package.sh web,
# ./test.sh --web): the fonts it ships, cut down with fontTools, zip for the
# page's archive, and Debian's Chromium, which Playwright drives. Node.js and
# npm, which run Playwright, are Debian's (nodejs, npm) on a machine that has
# neither command; a machine with a Node.js of its own keeps it (Debian's npm
# would not install beside another Node.js). Playwright itself comes with the
# checkout (tests/web/vendor/), with npm's ws for Firefox's WebDriver BiDi and
# axe-core for the audit of the page's own elements, so the run needs no
# package registry. The page in the two other engines
# (tests/web/engines.mjs), each in a window on the tests' virtual display:
# Firefox ESR, driven over WebDriver BiDi, and WebKitGTK's MiniBrowser, which
# WebKitWebDriver drives
# (webkit2gtk-driver brings it with the WebKitGTK library). Both draw
# with Mesa's software renderer (libgl1-mesa-dri, only recommended by
# WebKitGTK and not asked for by Firefox), and Firefox plays sound through
# libpulse0, which it loads without depending on it.
NORUMITO_WEB_PACKAGES=("${NORUMITO_QT_WEB_PACKAGES[@]}" python3-fonttools fonts-ipafont-gothic
                       fonts-liberation zip chromium
                       firefox-esr webkit2gtk-driver libgl1-mesa-dri libpulse0)
command -v node >/dev/null 2>&1 || NORUMITO_WEB_PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || NORUMITO_WEB_PACKAGES+=(npm)

# The Windows build of the programs and its installer (./package.sh windows):
# Qt for Windows' packages, makensis for the installer, and this machine's Qt
# tools and Japanese translation (in NORUMITO_PACKAGES).
NORUMITO_WINDOWS_PACKAGES=("${NORUMITO_QT_WINDOWS_PACKAGES[@]}" nsis)

# The README's pictures (scripts/readme_pictures.sh, not part of the tests): a
# virtual display with a window manager, mouse clicks, window shots, and a sound
# server so that the program opens its sounds.
NORUMITO_PICTURE_PACKAGES=(xvfb xauth openbox xdotool x11-utils imagemagick pulseaudio pulseaudio-utils)

# Installs the packages in "$@" that are not installed yet. As root it runs
# apt-get; otherwise it prints the one line to run and stops.
ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run this once, then try again:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build_tree DIR PRESET [cmake options...]: configures DIR with one of the
# Linux presets of CMakePresets.json (test, run, package, bench), then builds.
build_tree() {
    local dir=$1 preset=$2
    shift 2
    cmake --preset "$preset" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

# build_windows DIR [cmake --build options...]: builds Qt for Windows when it
# is missing (scripts/qt_windows.sh), then the windows-cross preset into DIR
# (everything, tests included, unless told which targets), and the installer
# DIR/norumito-<version>-win64.exe.
build_windows() {
    local dir=$1 qt
    shift
    wait_qt_build windows
    qt=$(bash scripts/qt_windows.sh)
    NORUMITO_QT_WINDOWS=$qt cmake --preset windows-cross -B "$dir" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" "$@"
    rm -f "$dir"/norumito-*-win64.exe
    (cd "$dir" && cpack -G NSIS >/dev/null)
}

# build_web DIR [OPTION...]: builds Qt for the browser when it is missing,
# then the web preset into DIR: the page's folder DIR/site as a school serves
# it (index.html, the program, its fonts inside it, the licences), and
# DIR/site-probed, the same page whose program carries the read-only probe
# the browser tests and the benchmark drive. Options after DIR go to the
# build (--target ...). The page is built inside the Debian 13 build root
# (whose emscripten Qt for the browser was built with, and whose Qt tools are
# 6.8's), the checkout and the Qt cache seen there at their own paths.
build_web() {
    local dir=$1 qt env
    shift
    wait_qt_build web
    qt=$(bash scripts/qt_web.sh)
    env=$(bash scripts/qt_web.sh --env)
    # A tree first configured with another Qt (another cache, or the Qt 6.4
    # an older checkout built the page with) is made anew: CMake keeps the
    # paths it found there, which the build root has not.
    if [ "$(cat "$dir/.norumito-qt" 2>/dev/null)" != "$qt" ]; then
        rm -rf "$dir"
    fi
    mkdir -p "$dir"
    echo "$qt" >"$dir/.norumito-qt"
    bash scripts/debian13_root.sh --run "$PWD:$(dirname "$qt")" bash -c "
        set -e
        cd '$PWD'
        $env
        export NORUMITO_QT_WEB='$qt'
        cmake --preset web -B '$dir' >/dev/null
        cmake --build '$dir' --parallel $(nproc) $*"
}

# make_web_zip SITE OUT [NAME]: the static files of the page in the folder
# SITE (DIR/site of build_web, or DIR/site-probed for the tests), as
# OUT/NAME-<version>.zip holding one folder NAME-<version> (NAME: norumito-web,
# or norumito-check-web for the teacher's check page, DIR/check-site);
# prints the zip's path. The version is the one the build tree DIR was
# configured with (project() in CMakeLists.txt). A subshell of its own, so
# that its staging folder goes whatever stops it.
make_web_zip() (
    local site=$1 out version name stage
    out=$(realpath -m "$2")
    name=${3:-norumito-web}
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$(dirname "$site")/CMakeCache.txt")
    if [ -z "$version" ]; then
        echo "make_web_zip: no project version in $(dirname "$site")/CMakeCache.txt" >&2
        exit 1
    fi
    name=$name-$version
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    cp -r "$site" "$stage/$name"
    mkdir -p "$out"
    rm -f "$out/$name.zip"
    # Fixed times and order, so that the same build gives the same zip. The
    # time is the version's own: SOURCE_DATE_EPOCH, or the last commit's for a
    # checkout without changes, or now. Unpacked on the school's server the
    # files keep it, and the server tells browsers by a file's time (its
    # Last-Modified, or an ETag made from it) whether the file changed: a new
    # version with the old version's time would be "not modified" to every
    # browser that kept the page (web/norumito-sw.js), and never taken.
    local when=${SOURCE_DATE_EPOCH:-}
    if [ -z "$when" ] && git rev-parse --git-dir >/dev/null 2>&1 && [ -z "$(git status --porcelain)" ]; then
        when=$(git log -1 --format=%ct)
    fi
    when=${when:-$(date +%s)}
    find "$stage/$name" -exec touch -h -d "@$when" {} +
    (cd "$stage" && find "$name" -print | LC_ALL=C sort | zip -q -X -D "$out/$name.zip" -@)
    echo "$out/$name.zip"
)

# web_node DIR NODE-ARGUMENT...: the browser's checks and measures
# (./test.sh --web, ./bench.sh). Builds both pages into DIR (build_web), zips
# them as ./package.sh web does (DIR/package/, DIR/package-probed/), installs
# the tests' Node.js modules from the checkout (tests/web/vendor/) when their
# lock file changed, and runs node with the arguments from the checkout's top
# on a virtual display (WebKit and Firefox draw only on one), with a sound
# server (Firefox keeps its audio suspended without one). The scripts reach
# the pages through NORUMITO_WEB_ZIP (the probed page they drive) and
# NORUMITO_WEB_SCHOOL_ZIP (the school's, checked to carry no probe), and the
# teacher's check page through NORUMITO_CHECK_WEB_ZIP (probed) and
# NORUMITO_CHECK_WEB_SCHOOL_ZIP.
web_node() {
    local dir=$1 school_zip probed_zip check_zip check_probed_zip
    shift
    build_web "$dir"
    school_zip=$(make_web_zip "$dir/site" "$dir/package")
    probed_zip=$(make_web_zip "$dir/site-probed" "$dir/package-probed")
    check_zip=$(make_web_zip "$dir/check-site" "$dir/package" norumito-check-web)
    check_probed_zip=$(make_web_zip "$dir/check-site-probed" "$dir/package-probed" norumito-check-web)
    local stamp=tests/web/node_modules/.norumito-package-lock.json
    if ! cmp -s tests/web/package-lock.json "$stamp"; then
        (cd tests/web && npm ci --offline --no-audit --no-fund --loglevel=error)
        cp tests/web/package-lock.json "$stamp"
    fi
    [ -n "${NORUMITO_PULSE_PID:-}" ] || start_sound_server
    NORUMITO_WEB_ZIP=$probed_zip NORUMITO_WEB_SCHOOL_ZIP=$school_zip \
        NORUMITO_CHECK_WEB_ZIP=$check_probed_zip NORUMITO_CHECK_WEB_SCHOOL_ZIP=$check_zip \
        xvfb-run -a -s "-screen 0 1600x1200x24" node "$@"
}

# Whether Qt for Windows is built on this machine already.
have_qt_windows() {
    bash scripts/qt_windows.sh --check
}

# start_qt_builds NAME...: builds Qt for each NAME (windows, web) that this
# machine has not built yet, in the background, so that a new machine builds
# them while the Linux build and its tests run and both cores stay busy
# through Qt's long single-threaded configure steps. (Each runs in a session
# of its own, and the kernel shares the cores between sessions, so its nice
# value weighs little against the Linux part.)
# Their progress lines go to standard error. Qt for Windows' source (this
# machine's qtbase) is unpacked before it starts; Qt for the browser fetches
# Debian 13's inside its root. wait_qt_build NAME waits for one and stops the run with its
# one-line reason when it failed.
# Only what the Qt builds need is installed before they start (Qt's tools of
# this machine, whose version names the builds, the compilers, Ninja): on a
# new machine they are the longest part of the run, and the rest of the
# packages (the browsers, Wine, the validators) install while they build.
declare -A NORUMITO_QT_BUILD_PIDS=()
start_qt_builds() {
    local name missing=() packages=("${NORUMITO_PACKAGES[@]}") list
    [ $# -gt 0 ] || return 0
    for name in "$@"; do
        list="NORUMITO_QT_${name^^}_PACKAGES[@]"
        packages+=("${!list}")
    done
    ensure_packages "${packages[@]}"
    for name in "$@"; do
        bash "scripts/qt_$name.sh" --check || missing+=("$name")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    if [[ " ${missing[*]} " == *" windows "* ]]; then
        (source scripts/qt_source.sh && qt_base_source "Qt" >/dev/null) || exit 1
    fi
    at_exit stop_qt_builds
    for name in "${missing[@]}"; do
        # A process group of its own, so that stop_qt_builds ends all of it.
        setsid nice -n 10 bash "scripts/qt_$name.sh" >/dev/null &
        NORUMITO_QT_BUILD_PIDS[$name]=$!
    done
}
wait_qt_build() {
    local pid=${NORUMITO_QT_BUILD_PIDS[$1]:-}
    [ -n "$pid" ] || return 0
    unset "NORUMITO_QT_BUILD_PIDS[$1]"
    wait "$pid" || {
        echo "Qt for $1 could not be built (its reason is above)." >&2
        exit 1
    }
}
# stop_qt_builds: ends the builds still running when the run stops early (an
# exit step of start_qt_builds); an interrupted build goes on where it stopped
# next time.
stop_qt_builds() {
    local pid
    for pid in "${NORUMITO_QT_BUILD_PIDS[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
}

# The working folder holds the three sound files (made by the build) and
# Data.txt. Data.txt is written with the unregistered marker "Z" only when
# there is none: an existing one is never overwritten.
prepare_workdir() {
    local dir=$1
    mkdir -p "$dir"
    if [ ! -e "$dir/Data.txt" ]; then
        printf 'Z' > "$dir/Data.txt"
    fi
}

# Makes a fresh working folder for the program built in BUILT (its three
# sounds, and Data.txt holding LETTER), removed when the script exits, and
# sets NORUMITO_WORKDIR to its path.
new_workdir() { # BUILT LETTER
    NORUMITO_WORKDIR=$(mktemp -d)
    at_exit "rm -rf '$NORUMITO_WORKDIR'"
    cp "$1"/run/MP0.wav "$1"/run/MP1.wav "$1"/run/MP2.wav "$NORUMITO_WORKDIR"/
    printf '%s' "$2" >"$NORUMITO_WORKDIR/Data.txt"
}

# Stops the sound server start_sound_server started (its exit step).
stop_sound_server() {
    if [ -n "${NORUMITO_PULSE_PID:-}" ]; then
        kill "$NORUMITO_PULSE_PID" 2>/dev/null
        wait "$NORUMITO_PULSE_PID" 2>/dev/null
        rm -rf "$NORUMITO_PULSE_DIR"
        NORUMITO_PULSE_PID=
    fi
    return 0
}

# Starts a PulseAudio server with a null output for this shell and its
# children, and stops it when the shell exits, a failed start included.
start_sound_server() {
    local dir
    dir=$(mktemp -d /tmp/norumito-pulse.XXXXXX)
    XDG_RUNTIME_DIR=$dir HOME=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --disable-shm=yes --use-pid-file=no --log-target=file:"$dir/log" \
        -L "module-null-sink sink_name=norumito_null" \
        -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" &
    NORUMITO_PULSE_PID=$!
    NORUMITO_PULSE_DIR=$dir
    at_exit stop_sound_server
    export PULSE_SERVER=unix:$dir/native
    local i
    for i in $(seq 1 50); do
        if pactl info >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
    done
    echo "The sound server did not start; see $dir/log" >&2
    cat "$dir/log" >&2 || true
    exit 1
}

# Makes a fresh Wine folder for the Windows tests (tests/windows/wineprefix.sh)
# and exports its path as NORUMITO_WINEPREFIX; when the script exits, the
# folder's Wine server is ended and the folder removed.
stop_wine_prefix() {
    if [ -n "${NORUMITO_WINEPREFIX:-}" ]; then
        WINEPREFIX=$NORUMITO_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
        rm -rf "$NORUMITO_WINEPREFIX"
        NORUMITO_WINEPREFIX=
    fi
    return 0
}
new_wine_prefix() {
    NORUMITO_WINEPREFIX=$(mktemp -d /tmp/norumito-wine.XXXXXX)
    export NORUMITO_WINEPREFIX
    at_exit stop_wine_prefix
    bash tests/windows/wineprefix.sh "$NORUMITO_WINEPREFIX"
}
