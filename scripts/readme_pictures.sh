#!/usr/bin/env bash
# Makes the README's pictures of the windows from the real program: starts it
# on a virtual display under the openbox window manager, drives it with
# xdotool as a pupil would and takes each window with its frame into assets/.
# Run it again whenever a window changes: scripts/readme_pictures.sh. It builds
# into build/ as run.sh does; NORUMITO_BUILD=other-build-folder uses a program
# built there. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

if [ "${1:-}" != "--inside" ]; then
    ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_PICTURE_PACKAGES[@]}"
    if [ -z "${NORUMITO_BUILD:-}" ]; then
        build_tree build run
    fi
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside
fi

# A sound server, so that the program opens its sounds without an error box.
start_sound_server
openbox >/dev/null 2>&1 &
at_exit "kill $! 2>/dev/null"
sleep 1

built=${NORUMITO_BUILD:-build}
new_workdir "$built" Z # nobody registered yet: 自習 opens the registration window first
work=$NORUMITO_WORKDIR
program=$PWD/$built/norumito
(cd "$work" && exec "$program") &
PROGRAM=$!
# The program on show when the script ends, the Linux one or Windows' below.
at_exit 'kill "$PROGRAM" 2>/dev/null'

# The one visible window with this title; waits for it to appear.
window() {
    local i wid
    for i in $(seq 1 50); do
        wid=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$wid" ]; then
            # A window that has just opened ignores the mouse for the
            # double-click interval.
            sleep 1
            echo "$wid"
            return 0
        fi
        sleep 0.2
    done
    echo "The window \"$1\" did not appear" >&2
    exit 1
}

# click WINDOW X Y: a left click at a point of the window's client area (the
# places are the controls' places in the window's layout).
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.4
}

# shot WINDOW NAME: the window with its title bar and frame as assets/NAME.png.
shot() {
    sleep 0.5
    import -frame -window "$1" "assets/$2.png"
    echo "assets/$2.png"
}

TITLE="ノルミトの練習（MADE BY ソラネコ塾）"

# The drill: リセット, then 次 six times; the prompt on show and the progress bar.
main=$(window "$TITLE")
click "$main" 264 332  # リセット
for i in 1 2 3 4 5 6; do
    click "$main" 368 332  # 次
done
shot "$main" drill

# 自習 with nobody registered: the registration window, scrolled to "C".
click "$main" 472 332  # 自習
toroku=$(window "登録")
click "$toroku" 131 48  # the scroll bar's right arrow: B
click "$toroku" 131 48  # C
shot "$toroku" registration
click "$toroku" 188 48  # 登録

# The self-study window: 面積, リセット, 次, and 100 picked in the right list
# two seconds into the countdown. Only the mouse: a key sent to one window
# may stay held down for the next.
jishu=$(window "$TITLE")
click "$jishu" 400 283  # 面積 (the category group's first column, second row)
click "$jishu" 496 332  # リセット
click "$jishu" 408 332  # 次
sleep 2
click "$jishu" 212 276  # 100 in the right list
shot "$jishu" self-study

# The same drill as a Windows program, under Wine, when the Windows build is
# there (./package.sh windows or ./test.sh --windows made it): installed into
# a temporary folder and run in a fresh Wine folder.
windows_build=${NORUMITO_WINDOWS_BUILD:-build-windows}
if [ -f "$windows_build/norumito.exe" ]; then
    kill "$PROGRAM" 2>/dev/null || true
    wait "$PROGRAM" 2>/dev/null || true
    stage=$(mktemp -d)
    at_exit "rm -rf '$stage'"
    new_wine_prefix
    export WINEPREFIX=$NORUMITO_WINEPREFIX
    cmake --install "$windows_build" --prefix "$stage" >/dev/null
    (cd "$work" && WINEDEBUG=-all exec /usr/lib/wine/wine64 "$stage/bin/norumito.exe") &
    PROGRAM=$!
    main=$(window "$TITLE")
    click "$main" 264 332  # リセット
    for i in 1 2 3 4 5 6; do
        click "$main" 368 332  # 次
    done
    shot "$main" windows-drill
    stop_wine_prefix
else
    echo "No Windows build in $windows_build: assets/windows-drill.png left as it is"
fi
