#!/usr/bin/env bash
# Runs the program on a virtual display under the openbox window manager with
# the accessibility bus of a desktop, and checks through AT-SPI what a screen
# reader reads (scripts/desktop_check.py). Not part of ./test.sh.
# Run it from anywhere: scripts/desktop_check.sh. It builds into build/ as
# run.sh does; NORUMITO_BUILD=other-build-folder checks a program built there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

DESKTOP_PACKAGES=(xvfb xauth openbox x11-utils xdotool dbus-x11 at-spi2-core python3-pyatspi)

if [ "${1:-}" != "--inside" ]; then
    ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_TEST_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}"
    if [ -z "${NORUMITO_BUILD:-}" ]; then
        build_tree build run
    fi
    exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" --inside
fi

start_sound_server
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
at_exit "kill $! 2>/dev/null"
sleep 1
/usr/libexec/at-spi2-registryd >/dev/null 2>&1 &
at_exit "kill $! 2>/dev/null"
openbox >/dev/null 2>&1 &
at_exit "kill $! 2>/dev/null"
sleep 1

built=${NORUMITO_BUILD:-build}
new_workdir "$built" C # a registered pupil: 自習 opens the self-study window
program=$PWD/$built/norumito
(cd "$NORUMITO_WORKDIR" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$program") &
at_exit "kill $! 2>/dev/null; wait $! 2>/dev/null"

/usr/bin/python3 scripts/desktop_check.py
