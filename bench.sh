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
    web_node build-web tools/bench/web_bench.mjs
else
    echo "Browser measures skipped: Qt for the browser is not built on this machine (scripts/qt_web.sh)."
fi
