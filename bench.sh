#!/usr/bin/env bash
# Builds in Release and measures the program: precision of its time limits,
# start-up time and peak memory against a minimal Qt program, idle CPU; then,
# when Qt for the browser is built, the page (tools/bench/web_bench.mjs): its
# download and start against an empty Qt window's in the same page, and its
# time-up in each browser engine.
# Takes about ten minutes; run it on an otherwise idle machine.
#
#   ./bench.sh                 the desktop, and the page on the Qt for the
#                              browser NORUMITO_WEB_QT names (6.4 unless told)
#   ./bench.sh --web-only      the page alone
#   ./bench.sh --web-qt-both   the page on Qt 6.4 and on Qt 6.8 in the same
#                              run, turn about, each against its own floor
#
# Measures every table, then exits non-zero when a measure missed the target
# its table prints.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

web_qts=("${NORUMITO_WEB_QT:-6.4}")
desktop=yes
while [ $# -gt 0 ]; do
    case $1 in
    --web-qt-both) web_qts=(6.4 6.8) ;;
    --web-only) desktop=no ;;
    *)
        echo "usage: ./bench.sh [--web-only] [--web-qt-both]" >&2
        exit 2
        ;;
    esac
    shift
done

ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_TEST_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen
start_sound_server
missed=()
if [ "$desktop" = yes ]; then
    build_tree build-bench bench
    build-bench/norumito-bench || missed+=(desktop)
fi

# The browser build, when Qt for the browser is built on this machine, with
# the floor its start is measured against (cmake/web.cmake), in the build tree
# test.sh uses for the same Qt (build-web, build-web68). With --web-qt-both,
# the page on Qt 6.4 and on Qt 6.8 side by side in the same run, each against
# its own floor (both Qts must be built).
web_sets=()
for qt in "${web_qts[@]}"; do
    name=$(NORUMITO_WEB_QT=$qt web_qt)
    if ! bash "scripts/qt_$name.sh" --check; then
        echo "Browser measures skipped for Qt $qt: Qt for the browser is not built on this machine (scripts/qt_$name.sh)."
        continue
    fi
    ensure_packages "${NORUMITO_WEB_PACKAGES[@]}"
    dir=build-$name
    NORUMITO_WEB_QT=$qt build_web "$dir"
    NORUMITO_WEB_QT=$qt build_web "$dir" --target norumito-floor_site
    web_sets+=("$(printf '{"label":"Qt %s","zip":"%s","school":"%s","floor":"%s","check":"%s"}' "$qt" \
        "$(make_web_zip "$dir/site-probed" "$dir/package-probed")" \
        "$(make_web_zip "$dir/site" "$dir/package")" \
        "$(make_web_zip "$dir/site-floor" "$dir/package-floor")" \
        "$(make_web_zip "$dir/check-site" "$dir/package" norumito-check-web)")")
done
if [ ${#web_sets[@]} -gt 0 ]; then
    # web_node builds and zips its tree once more (nothing changed: nothing
    # is built) and runs the measures on every set.
    sets=$(IFS=,; echo "[${web_sets[*]}]")
    NORUMITO_WEB_QT=${web_qts[0]} NORUMITO_WEB_BENCH_SETS=$sets \
        web_node "build-$(NORUMITO_WEB_QT=${web_qts[0]} web_qt)" tools/bench/web_bench.mjs || missed+=(browser)
fi

if [ ${#missed[@]} -gt 0 ]; then
    echo "bench: not every measure of the ${missed[*]} table(s) above met its target" >&2
    exit 1
fi
