#!/usr/bin/env bash
# Builds in Release and measures the program: precision of its time limits,
# start-up time and peak memory against a minimal Qt program, idle CPU; then,
# when Qt for the browser is built, the page (tools/bench/web_bench.mjs): its
# download and start against an empty Qt window's in the same page, and its
# time-up in each browser engine.
# Takes about ten minutes; run it on an otherwise idle machine.
#
#   ./bench.sh             the desktop and the page
#   ./bench.sh --web-only  the page alone
#
# Measures every table, then exits non-zero when a measure missed the target
# its table prints.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

desktop=yes
case ${1:-} in
'') ;;
--web-only) desktop=no ;;
*)
    echo "usage: ./bench.sh [--web-only]" >&2
    exit 2
    ;;
esac

ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_TEST_PACKAGES[@]}"

export QT_QPA_PLATFORM=offscreen
start_sound_server
missed=()
if [ "$desktop" = yes ]; then
    build_tree build-bench bench
    build-bench/norumito-bench || missed+=(desktop)
fi

# The browser build, when Qt for the browser is built on this machine, with
# the floor its start is measured against (cmake/web.cmake).
if bash scripts/qt_web.sh --check; then
    ensure_packages "${NORUMITO_WEB_PACKAGES[@]}"
    build_web build-web
    build_web build-web --target norumito-floor_site
    floor_zip=$(make_web_zip build-web/site-floor build-web/package-floor)
    NORUMITO_WEB_FLOOR_ZIP=$floor_zip web_node build-web tools/bench/web_bench.mjs || missed+=(browser)
else
    echo "Browser measures skipped: Qt for the browser is not built on this machine (scripts/qt_web.sh)."
fi

if [ ${#missed[@]} -gt 0 ]; then
    echo "bench: not every measure of the ${missed[*]} table(s) above met its target" >&2
    exit 1
fi
