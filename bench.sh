#!/usr/bin/env bash
# Builds in Release and measures the program: precision of its time limits,
# start-up time and peak memory against a minimal Qt program, idle CPU; then,
# when Qt for the browser is built, the page (tools/bench/web_bench.mjs): its
# download and start against an empty Qt window's in the same page, and its
# time-up in each browser engine.
# Takes about ten minutes; run it on an otherwise idle machine.
# Measures every table, then exits non-zero when a measure missed the target
# its table prints.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_TEST_PACKAGES[@]}"
build_tree build-bench bench

export QT_QPA_PLATFORM=offscreen
start_sound_server
missed=()
build-bench/norumito-bench || missed+=(desktop)

# The browser build, when Qt for the browser is built on this machine, with
# the floor its start is measured against (cmake/web.cmake).
if bash scripts/qt_web.sh --check; then
    ensure_packages "${NORUMITO_WEB_PACKAGES[@]}"
    build_web build-web
    cmake --build build-web --parallel "$(nproc)" --target norumito-floor_site
    zip=$(make_web_zip build-web/site-probed build-web/package-probed)
    school_zip=$(make_web_zip build-web/site build-web/package)
    floor_zip=$(make_web_zip build-web/site-floor build-web/package-floor)
    (cd tests/web && npm ci --offline --no-audit --no-fund --loglevel=error)
    NORUMITO_WEB_ZIP=$zip NORUMITO_WEB_SCHOOL_ZIP=$school_zip NORUMITO_WEB_FLOOR_ZIP=$floor_zip \
        xvfb-run -a -s "-screen 0 1600x1200x24" node tools/bench/web_bench.mjs || missed+=(browser)
else
    echo "Browser measures skipped: Qt for the browser is not built on this machine (scripts/qt_web.sh)."
fi

if [ ${#missed[@]} -gt 0 ]; then
    echo "bench: not every measure of the ${missed[*]} table(s) above met its target" >&2
    exit 1
fi
