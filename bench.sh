#!/usr/bin/env bash
# Builds in Release and measures the program: precision of its time limits,
# start-up time and peak memory against a minimal Qt program, idle CPU.
# Takes about a minute and a half; run it on an otherwise idle machine.
# Exits non-zero when a measure misses the target its table prints.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_TEST_PACKAGES[@]}"
build_tree build-bench bench

export QT_QPA_PLATFORM=offscreen
start_sound_server
build-bench/norumito-bench

# The browser build, when Qt for the browser is built on this machine.
if bash scripts/qt_web.sh --check; then
    ensure_packages "${NORUMITO_WEB_PACKAGES[@]}"
    build_web build-web
    zip=$(make_web_zip build-web/site-probed build-web/package-probed)
    school_zip=$(make_web_zip build-web/site build-web/package)
    (cd tests/web && npm ci --offline --no-audit --no-fund --loglevel=error)
    NORUMITO_WEB_ZIP=$zip NORUMITO_WEB_SCHOOL_ZIP=$school_zip \
        xvfb-run -a -s "-screen 0 1600x1200x24" node tools/bench/web_bench.mjs
else
    echo "Browser measures skipped: Qt for the browser is not built on this machine (scripts/qt_web.sh)."
fi
