#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole suite headless through ctest,
# with a sound server of its own for the real-sound test.
#
# Then the Windows build: the programs and their tests cross-built with
# MinGW-w64 against Qt for Windows, the tests run under Wine, and the
# installer checked as a school uses it. It runs whenever Qt for Windows is
# built on this machine (scripts/qt_windows.sh); --windows builds it first
# when it is missing (about an hour on 2 cores, once per machine).
#
# With --web, the browser build as well: Qt for the browser built when it is
# missing (scripts/qt_web.sh), the page made as ./package.sh web makes it, and
# the page tested in Debian's Chromium (Playwright), WebKitGTK (WebKitWebDriver)
# and Firefox ESR (WebDriver BiDi) (tests/web/).
#
# With --web-only, the browser part alone: no Linux or Windows build. Test
# files named after it (tests/web/x.test.mjs ...) run alone, in place of all
# of tests/web/.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

windows=auto
web=no
web_tests=()
for arg in "$@"; do
    case $arg in
    --windows) windows=yes ;;
    --web) web=yes ;;
    --web-only) web=only ;;
    tests/web/*.test.mjs)
        if [ ! -f "$arg" ]; then
            echo "./test.sh: no test file $arg" >&2
            exit 2
        fi
        web_tests+=("$arg")
        ;;
    *)
        echo "usage: ./test.sh [--windows] [--web]   or   ./test.sh --web-only [tests/web/NAME.test.mjs ...]" >&2
        exit 2
        ;;
    esac
done
if [ ${#web_tests[@]} -gt 0 ] && [ "$web" != only ]; then
    echo "./test.sh: a test file of tests/web/ runs with --web-only" >&2
    exit 2
fi
[ ${#web_tests[@]} -gt 0 ] || web_tests=(tests/web/)
[ "$web" = only ] && windows=no

packages=("${NORUMITO_PACKAGES[@]}" "${NORUMITO_TEST_PACKAGES[@]}")
if [ "$windows" = yes ] || { [ "$windows" = auto ] && have_qt_windows; }; then
    windows=yes
    packages+=("${NORUMITO_WINDOWS_PACKAGES[@]}")
fi
if [ "$web" != no ]; then
    packages+=("${NORUMITO_WEB_PACKAGES[@]}")
fi

# Qt for Windows and for the browser, where this machine has not built them
# yet, build in the background while the rest is installed and the Linux
# part runs.
qt_builds=()
[ "$windows" = yes ] && qt_builds+=(windows)
[ "$web" != no ] && qt_builds+=(web)
trap stop_qt_builds EXIT
start_qt_builds "${qt_builds[@]}"
ensure_packages "${packages[@]}"

# The browser: the page in Chromium, WebKit (an iPad's engine) and Firefox,
# on a virtual display (WebKit and Firefox draw only on one) with the run's
# sound server (Firefox keeps its audio suspended without one). The tests
# drive the page whose program carries the probe; the page a school gets is
# checked to carry none of it.
web_checks() {
    build_web build-web
    local school_zip probed_zip
    school_zip=$(make_web_zip build-web/site build-web/package)
    probed_zip=$(make_web_zip build-web/site-probed build-web/package-probed)
    (cd tests/web && npm ci --offline --no-audit --no-fund --loglevel=error)
    NORUMITO_WEB_ZIP=$probed_zip NORUMITO_WEB_SCHOOL_ZIP=$school_zip \
        xvfb-run -a -s "-screen 0 1600x1200x24" node --test --test-concurrency=1 "${web_tests[@]}"
}

if [ "$web" = only ]; then
    start_sound_server
    trap 'stop_qt_builds; stop_sound_server' EXIT
    web_checks
    exit 0
fi

build_tree build-test test

export QT_QPA_PLATFORM=offscreen
export NORUMITO_REQUIRE_SOUND=1
start_sound_server
trap 'stop_qt_builds; stop_sound_server' EXIT
(cd build-test && ctest --output-on-failure --parallel "$(nproc)")

if [ "$web" = yes ]; then
    web_checks
fi

if [ "$windows" != yes ]; then
    echo "Windows checks skipped: Qt for Windows is not built on this machine; ./test.sh --windows builds it first (about an hour on 2 cores, once)."
    exit 0
fi
build_windows build-windows
# One Wine folder for the run's Windows tests, made before they start and
# removed afterwards.
NORUMITO_WINEPREFIX=$(mktemp -d /tmp/norumito-wine.XXXXXX)
export NORUMITO_WINEPREFIX
trap 'stop_qt_builds; WINEPREFIX=$NORUMITO_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$NORUMITO_WINEPREFIX"; stop_sound_server' EXIT
bash tests/windows/wineprefix.sh "$NORUMITO_WINEPREFIX"
(cd build-windows && ctest --output-on-failure --parallel "$(nproc)")
