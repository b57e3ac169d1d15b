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
# files named after it (tests/web/NAME.test.mjs ...) run alone, in place of all
# of tests/web/.
#
# --grep NAME runs only the tests whose name matches NAME (a regular
# expression): the Qt tests' ctest entries (ctest -R NAME: tst_toroku, or
# tst_main|tst_mouse), or with --web-only the browser tests' names
# (node --test-name-pattern=NAME: "a drill"). Nothing that has not changed is
# built again.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

usage() {
    echo "usage: ./test.sh [--windows] [--web] [--grep NAME]" >&2
    echo "   or: ./test.sh --web-only [--grep NAME] [tests/web/FILE.test.mjs ...]" >&2
    exit 2
}
windows=auto
web=no
web_tests=()
grep=
while [ $# -gt 0 ]; do
    case $1 in
    --windows) windows=yes ;;
    --web) web=yes ;;
    --web-only) web=only ;;
    --grep)
        [ $# -ge 2 ] && [ -n "$2" ] || usage
        grep=$2
        shift
        ;;
    --grep=?*) grep=${1#--grep=} ;;
    tests/web/*.test.mjs)
        if [ ! -f "$1" ]; then
            echo "./test.sh: no test file $1" >&2
            exit 2
        fi
        web_tests+=("$1")
        ;;
    *) usage ;;
    esac
    shift
done
if [ ${#web_tests[@]} -gt 0 ] && [ "$web" != only ]; then
    echo "./test.sh: a test file of tests/web/ runs with --web-only" >&2
    exit 2
fi
[ ${#web_tests[@]} -gt 0 ] || web_tests=(tests/web/)
[ "$web" = only ] && windows=no
# The Qt tests by their ctest name, the browser's by their own.
ctest_filter=()
node_filter=()
if [ -n "$grep" ]; then
    ctest_filter=(-R "$grep")
    node_filter=("--test-name-pattern=$grep")
fi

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
# part runs (ended on exit if the run stops first).
qt_builds=()
[ "$windows" = yes ] && qt_builds+=(windows)
[ "$web" != no ] && qt_builds+=(web)
start_qt_builds "${qt_builds[@]}"
ensure_packages "${packages[@]}"

# The browser: the page in Chromium, WebKit (an iPad's engine) and Firefox
# (web_node in scripts/common.sh). The tests drive the page whose program
# carries the probe; the page a school gets is checked to carry none of it.
web_checks() {
    web_node build-web --test --test-concurrency=1 "${node_filter[@]}" "${web_tests[@]}"
}

if [ "$web" = only ]; then
    start_sound_server
    web_checks
    exit 0
fi

build_tree build-test test

export QT_QPA_PLATFORM=offscreen
export NORUMITO_REQUIRE_SOUND=1
start_sound_server
(cd build-test && ctest --output-on-failure --parallel "$(nproc)" "${ctest_filter[@]}")

if [ "$web" = yes ]; then
    web_checks
fi

if [ "$windows" != yes ]; then
    echo "Windows checks skipped: Qt for Windows is not built on this machine; ./test.sh --windows builds it first (about an hour on 2 cores, once)."
    exit 0
fi
build_windows build-windows
# One Wine folder for the run's Windows tests, made before they start and
# removed when the run ends.
new_wine_prefix
(cd build-windows && ctest --output-on-failure --parallel "$(nproc)" "${ctest_filter[@]}")
