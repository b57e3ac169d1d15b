#!/usr/bin/env bash
# Checks the Windows installer the way a school uses it, under Wine on a
# virtual display:
#
#   installer_check.sh INSTALLER.exe
#
# Run it on an X display (xvfb-run -a -s "-screen 0 1280x800x24") with
# PULSE_SERVER naming a running PulseAudio server that has a null output
# (scripts/common.sh, start_sound_server). Everything happens in a fresh Wine
# prefix in a temporary folder that is removed afterwards; only this run's
# own Wine server is ever stopped.
#
# The checks, in order:
#   1. a silent install (/S) puts the program files and the uninstall entry
#   2. both Start-menu shortcuts, for all users, point at the programs with
#      the right arguments and working folder (read by lnk.py)
#   3. the pupils' shortcut starts the program: its main window, a fresh
#      Data.txt holding "Z" in the login's AppData\Local\norumito, no error box
#   4. real mouse clicks on リセット and 次, then the 10-second limit runs out
#      and the time-up sound is played on the sound server
#   5. real mouse clicks register a pupil: 自習 opens 登録, one step of the
#      scroll bar gives "B", 登録 writes it into Data.txt
#   6. the teacher's shortcut opens the check window, and no console window
#   7. a silent uninstall removes the programs, the shortcuts and the
#      uninstall entry, and keeps the pupil's folder with its Data.txt
#
# Each failure prints one line naming what failed; the exit status is 0 only
# when every check passed. INSTALLER_CHECK_SHOTS=DIR keeps screenshots of the
# display at each step (and at a failure) in DIR.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: installer_check.sh INSTALLER.exe" >&2
    exit 2
fi
installer=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$installer" ]; then
    echo "installer_check.sh: no installer at $1" >&2
    exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "installer_check.sh: no display; run it under xvfb-run -a -s \"-screen 0 1280x800x24\"" >&2
    exit 2
fi
missing=()
for tool in xdotool import compare pactl parec python3 timeout; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installer_check.sh: missing commands: ${missing[*]}" \
        "(Debian: xdotool, imagemagick, pulseaudio-utils, python3)" >&2
    exit 2
fi
if [ -z "${PULSE_SERVER:-}" ] || ! pactl info >/dev/null 2>&1; then
    echo "installer_check.sh: no sound server at PULSE_SERVER='${PULSE_SERVER:-}'" >&2
    exit 2
fi

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

work=$(mktemp -d /tmp/norumito-installer.XXXXXX)
recorder=
cleanup() {
    if [ -n "$recorder" ]; then
        kill "$recorder" 2>/dev/null || true
        wait "$recorder" 2>/dev/null || true
    fi
    # Stops the Wine server of this run's own prefix, and only that one.
    if [ -d "$work/prefix" ]; then
        WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Wine writes menu entries and file associations for the shortcuts it makes
# into the home folder: a home of its own keeps them out of the real one, and
# the menu builder is switched off altogether.
mkdir -p "$work/home"
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
# Wine spells Windows file names in the character set of the Unix locale: in
# a locale without UTF-8 the Japanese names of the shortcuts cannot be made.
export LC_ALL=C.UTF-8
unset LANGUAGE
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

# What the installer puts where, in Windows' and in Wine's spelling.
install_win='C:\Program Files\Norumito'
install_dir=$WINEPREFIX/drive_c/Program\ Files/Norumito
start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
pupil_name='ノルミト変換'
teacher_name='ノルミト変換 確認表（先生用）'
pupil_link=$start_menu/$pupil_name.lnk
teacher_link=$start_menu/$teacher_name.lnk
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Norumito'

# The windows: their captions and client sizes, and the places of the
# controls that are clicked (left, top, width, height in the client area).
main_caption='ノルミトの練習（MADE BY ソラネコ塾）'
main_size=(632 373)
toroku_caption='登録'
toroku_size=(242 95)
check_caption='ノルミト変換 確認表（先生用）'
main_ST1=(0 0 632 169)
main_BtnReset=(216 304 97 57)
main_BtnNext=(320 304 97 57)
main_BtnJishu=(424 304 97 57)
toroku_ST1=(8 5 81 81)
toroku_SB1=(96 8 41 81)
toroku_Btn1=(144 8 89 81)

passed=0
failed=0
failed_checks=()
check_no=0
check_what=

shot() { # NAME: keeps a picture of the display when asked to
    [ -n "${INSTALLER_CHECK_SHOTS:-}" ] || return 0
    mkdir -p "$INSTALLER_CHECK_SHOTS"
    import -window root "$INSTALLER_CHECK_SHOTS/$1.png" 2>/dev/null || true
}

begin() { # NUMBER WHAT
    check_no=$1
    check_what=$2
}

pass() { # DETAILS
    passed=$((passed + 1))
    echo "check $check_no passed: $check_what${1:+ ($1)}"
    shot "check$check_no"
}

fail() { # REASON...
    failed=$((failed + 1))
    failed_checks+=("$check_no")
    echo "check $check_no FAILED: $check_what: $*"
    shot "check$check_no-failed"
}

not_run() { # NUMBER WHAT REASON
    begin "$1" "$2"
    fail "not run, $3"
}

finish() {
    if [ "$failed" -eq 0 ] && [ "$passed" -eq 7 ]; then
        echo "installer check: $passed passed, 0 failed"
        exit 0
    fi
    echo "installer check failed: $failed of 7 checks failed (${failed_checks[*]})"
    exit 1
}

now() { date +%s.%N; }

elapsed() { # SINCE: seconds since then, with one decimal
    python3 -c 'import sys; print(f"{float(sys.argv[2]) - float(sys.argv[1]):.1f}")' "$1" "$(now)"
}

over() { # SINCE SECONDS: true once that many seconds have passed since then
    python3 -c 'import sys; sys.exit(0 if float(sys.argv[3]) - float(sys.argv[1]) >= float(sys.argv[2]) else 1)' \
        "$1" "$2" "$(now)"
}

# Waits for Wine's processes of this prefix to end, at most SECONDS.
wine_idle() { # SECONDS
    timeout "$1" "$wineserver" -w 2>/dev/null
}

# --- Windows on the display -------------------------------------------------

# The visible top-level windows of one Windows program, by its .exe name (Wine
# gives it as the window's class), one "id width height x y" a line. Wine's
# 1x1 input-method windows are left out.
windows_of() { # EXE
    local pattern id geometry
    pattern="^${1//./\\.}\$"
    for id in $(xdotool search --onlyvisible --classname "$pattern" 2>/dev/null || true); do
        geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
        local X Y WIDTH HEIGHT
        X=$(sed -n 's/^X=//p' <<<"$geometry")
        Y=$(sed -n 's/^Y=//p' <<<"$geometry")
        WIDTH=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
        HEIGHT=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
        if [ "$WIDTH" -gt 1 ] && [ "$HEIGHT" -gt 1 ]; then
            echo "$id $WIDTH $HEIGHT $X $Y"
        fi
    done
}

# Whether FILE holds exactly the one byte BYTE.
holds_byte() { # FILE BYTE
    [ -f "$1" ] && [ "$(wc -c <"$1")" -eq 1 ] && [ "$(head -c 1 "$1")" = "$2" ]
}

# The bytes FILE holds as od shows them, for a message.
bytes_of() { # FILE
    if [ -f "$1" ]; then
        od -An -c "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
    else
        echo "no file"
    fi
}

window_name() { # ID
    xdotool getwindowname "$1" 2>/dev/null || true
}

# Whether a window of WIDTH x HEIGHT holds a client area of CW x CH: the
# same size when the desktop draws no frame, or a thin frame and a title bar
# around it when Wine draws them itself.
holds_client() { # WIDTH HEIGHT CW CH
    local dw=$(($1 - $3)) dh=$(($2 - $4))
    [ "$dw" -ge 0 ] && [ "$dw" -le 16 ] && [ "$dh" -ge 0 ] && [ "$dh" -le 40 ] && [ "$dh" -ge "$dw" ]
}

# The visible window of EXE titled CAPTION whose client area is CW x CH:
# prints "id width height x y", or nothing.
find_window() { # EXE CAPTION CW CH
    local id w h x y
    while read -r id w h x y; do
        [ -n "$id" ] || continue
        if [ "$(window_name "$id")" = "$2" ] && holds_client "$w" "$h" "$3" "$4"; then
            echo "$id $w $h $x $y"
            return 0
        fi
    done < <(windows_of "$1")
}

# Polls for find_window for at most SECONDS.
wait_window() { # SECONDS EXE CAPTION CW CH
    local since found
    since=$(now)
    while :; do
        found=$(find_window "$2" "$3" "$4" "$5")
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        over "$since" "$1" && return 1
        sleep 0.2
    done
}

# Every visible window of EXE other than the one with id KEEP, as
# "'title' WxH" items, for naming an unexpected window (an error box).
other_windows() { # EXE KEEP
    local id w h x y list=''
    while read -r id w h x y; do
        if [ -z "$id" ] || [ "$id" = "$2" ]; then
            continue
        fi
        list+="${list:+; }'$(window_name "$id")' ${w}x${h}"
    done < <(windows_of "$1")
    echo "$list"
}

# The screen position of a point of a client area: the window's place and
# size from "id width height x y", the client size, and the point in the
# client area. The frame, if any, is as wide left and right and at the
# bottom, and takes the rest at the top.
screen_point() { # WINDOW_LINE CW CH PX PY
    local id w h x y border
    read -r id w h x y <<<"$1"
    border=$(((w - $2) / 2))
    echo "$((x + border + $4)) $((y + h - $3 - border + $5))"
}

# The screen rectangle "width height x y" of a control of a client area.
screen_rect() { # WINDOW_LINE CW CH LEFT TOP WIDTH HEIGHT
    local sx sy
    read -r sx sy <<<"$(screen_point "$1" "$2" "$3" "$4" "$5")"
    echo "$6 $7 $sx $sy"
}

# A real mouse click (move, press, release) at a point of a client area.
click_at() { # WINDOW_LINE CW CH PX PY
    local sx sy
    read -r sx sy <<<"$(screen_point "$@")"
    xdotool mousemove --sync "$sx" "$sy" click 1
}

# A click in the middle of a control.
click_control() { # WINDOW_LINE CW CH LEFT TOP WIDTH HEIGHT
    click_at "$1" "$2" "$3" "$(($4 + $6 / 2))" "$(($5 + $7 / 2))"
}

# A picture of a rectangle of the screen, taken to see a control change.
grab() { # FILE WIDTH HEIGHT X Y
    import -window root -crop "${2}x${3}+${4}+${5}" +repage "$1" 2>/dev/null
}

# Polls for at most SECONDS until the rectangle looks different from the
# picture BEFORE: the program has answered a click.
wait_change() { # SECONDS BEFORE WIDTH HEIGHT X Y
    local since differing
    since=$(now)
    while :; do
        grab "$work/after.png" "$3" "$4" "$5" "$6" || true
        # compare prints the number of differing pixels first.
        differing=$(compare -metric AE "$2" "$work/after.png" null: 2>&1 || true)
        if [[ "$differing" =~ ^[0-9] ]] && ! [[ "$differing" =~ ^0(\ |$) ]]; then
            return 0
        fi
        over "$since" "$1" && return 1
        sleep 0.1
    done
}

# The program ignores a press that comes within half a second (the double-click
# time) of a window showing, so that the click that opened the window cannot
# also press something in it: the clicks wait until that time has passed.
let_window_settle() {
    sleep 1
}

# --- Sound --------------------------------------------------------------------

sink_inputs() {
    pactl list short sink-inputs 2>/dev/null | cut -f1 | sort || true
}

# Every playback stream with its owner, one a line: "ID name binary", from the
# properties "application.name" and "application.process.binary". Reading the
# owner in the same look that finds a stream matters: a short sound's stream
# may be gone by a second look, and its owner would read blank.
sink_inputs_with_owner() {
    pactl list sink-inputs 2>/dev/null | awk '
        function put() { if (id != "") print id " " name " " binary }
        /^Sink Input #/ { put(); id = substr($3, 2); name = ""; binary = "" }
        /application\.name = / { sub(/.*= /, ""); gsub(/"/, ""); name = $0 }
        /application\.process\.binary = / { sub(/.*= /, ""); gsub(/"/, ""); binary = $0 }
        END { put() }' || true
}

# The loudest sample of a recording (signed 16-bit, mono), in dB below full
# scale, and for how many milliseconds it is louder than -30 dBFS.
loudness() { # FILE
    python3 - "$1" <<'EOF'
import array, math, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
peak = max((abs(s) for s in samples), default=0)
loud = sum(1 for s in samples if abs(s) > 1036)
print(f"{20 * math.log10(peak / 32768) if peak else -120:.0f} {loud * 1000 // 8000}")
EOF
}

# --- The checks -----------------------------------------------------------------

check_install() {
    begin 1 "silent install into a fresh Wine prefix"
    if ! "$here/wineprefix.sh" "$WINEPREFIX"; then
        fail "the Wine prefix could not be made"
        return 1
    fi
    local status=0
    timeout 180 "$wine" "$installer" /S </dev/null >"$work/install.log" 2>&1 || status=$?
    wine_idle 120 || true
    if [ "$status" -eq 124 ]; then
        fail "'$(basename "$installer") /S' did not end within 180 s"
        return 1
    elif [ "$status" -ne 0 ]; then
        fail "'$(basename "$installer") /S' ended with status $status"
        return 1
    fi
    local file
    for file in bin/norumito.exe bin/norumito-check.exe bin/qt.conf \
        bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Network.dll bin/Qt6PrintSupport.dll \
        bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll \
        plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll translations/qtbase_ja.qm \
        share/norumito/MP0.wav share/norumito/MP1.wav share/norumito/MP2.wav Uninstall.exe; do
        if [ ! -s "$install_dir/$file" ]; then
            fail "$install_win\\${file//\//\\} is missing or empty after the install"
            return 1
        fi
    done
    local entry
    entry=$(DISPLAY='' "$wine" reg query "$uninstall_key" /v UninstallString 2>/dev/null | tr -d '\r') || true
    if ! grep -qF "$install_win\\Uninstall.exe" <<<"$entry"; then
        fail "the uninstall entry $uninstall_key does not name $install_win\\Uninstall.exe"
        return 1
    fi
    pass "$(find "$install_dir" -type f | wc -l) files in $install_win"
}

# One shortcut: it exists by exactly that name and points at TARGET with
# ARGUMENTS, starting in the programs' folder.
check_link() { # FILE TARGET ARGUMENTS
    local name fields target arguments workdir
    name=$(basename "$1")
    if [ ! -f "$1" ]; then
        fail "no shortcut '$name' in the common Start-menu Programs folder (found: $(cd "$start_menu" && ls -m))"
        return 1
    fi
    if ! fields=$(python3 "$here/lnk.py" "$1" 2>&1); then
        fail "'$name' cannot be read: $fields"
        return 1
    fi
    target=$(sed -n 's/^target=//p' <<<"$fields")
    arguments=$(sed -n 's/^arguments=//p' <<<"$fields")
    workdir=$(sed -n 's/^working_dir=//p' <<<"$fields")
    if [ "$target" != "$2" ]; then
        fail "'$name' points at '$target', not at '$2'"
        return 1
    fi
    if [ "$arguments" != "$3" ]; then
        fail "'$name' gives the arguments '$arguments', not '$3'"
        return 1
    fi
    if [ "$workdir" != "$install_win\\bin" ]; then
        fail "'$name' starts in '$workdir', not in '$install_win\\bin'"
        return 1
    fi
}

check_shortcuts() {
    begin 2 "Start-menu shortcuts for all users"
    check_link "$pupil_link" "$install_win\\bin\\norumito.exe" "--user-folder" || return 1
    check_link "$teacher_link" "$install_win\\bin\\norumito-check.exe" "--window" || return 1
    pass "'$pupil_name' → norumito.exe --user-folder, '$teacher_name' → norumito-check.exe --window"
}

main_window=
user_folder=

check_pupil_start() {
    begin 3 "the pupils' shortcut starts the program"
    # The login's own local application data folder, as Wine names it.
    local local_app
    local_app=$(DISPLAY='' "$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r' | tail -n 1)
    user_folder=$(DISPLAY='' "$wine" winepath -u "$local_app" 2>/dev/null | tail -n 1)
    user_folder=${user_folder%/}/norumito
    if [ "$local_app" = "%LOCALAPPDATA%" ] || [ "$user_folder" = /norumito ]; then
        fail "Wine does not tell the login's local application data folder ('$local_app')"
        return 1
    fi
    if ! "$wine" start /unix "$pupil_link" </dev/null >"$work/pupil.log" 2>&1; then
        fail "Wine could not start '$pupil_name.lnk': $(tail -n 1 "$work/pupil.log")"
        return 1
    fi
    if ! main_window=$(wait_window 60 norumito.exe "$main_caption" "${main_size[@]}"); then
        fail "no main window '$main_caption' of ${main_size[0]}x${main_size[1]} within 60 s" \
            "(windows of norumito.exe: $(other_windows norumito.exe none))"
        return 1
    fi
    # An error box of the start-up opens with or right after the main window.
    let_window_settle
    local others
    others=$(other_windows norumito.exe "${main_window%% *}")
    if [ -n "$others" ]; then
        fail "another window is open beside the main window, an error box: $others"
        return 1
    fi
    local data=$user_folder/Data.txt
    if [ ! -f "$data" ]; then
        fail "no Data.txt in the login's folder $local_app\\norumito"
        return 1
    fi
    if ! holds_byte "$data" Z; then
        fail "Data.txt in $local_app\\norumito holds '$(bytes_of "$data")', not the single byte Z"
        return 1
    fi
    pass "main window at $(cut -d' ' -f4,5 <<<"$main_window" | tr ' ' ,), Data.txt holds Z in $local_app\\norumito"
}

check_time_up_sound() {
    begin 4 "the drill's time-up sound is played"
    local before since stream='' owner
    # Every stream that exists before the drill is no sound of its time-up.
    before=$(sink_inputs)
    parec -d norumito_null.monitor --raw --format=s16le --rate=8000 --channels=1 \
        --latency-msec=20 >"$work/sound.raw" 2>"$work/parec.log" &
    recorder=$!

    # リセット enables 次; 次 shows a prompt in the prompt area.
    local next_rect prompt_rect
    next_rect=$(screen_rect "$main_window" "${main_size[@]}" "${main_BtnNext[@]}")
    prompt_rect=$(screen_rect "$main_window" "${main_size[@]}" "${main_ST1[@]}")
    # shellcheck disable=SC2086
    grab "$work/next.png" $next_rect
    click_control "$main_window" "${main_size[@]}" "${main_BtnReset[@]}"
    # shellcheck disable=SC2086
    if ! wait_change 5 "$work/next.png" $next_rect; then
        fail "a click on リセット did not enable 次 within 5 s"
        return 1
    fi
    # shellcheck disable=SC2086
    grab "$work/prompt.png" $prompt_rect
    click_control "$main_window" "${main_size[@]}" "${main_BtnNext[@]}"
    since=$(now)
    # shellcheck disable=SC2086
    if ! wait_change 5 "$work/prompt.png" $prompt_rect; then
        fail "a click on 次 showed no prompt within 5 s"
        return 1
    fi

    # The time-up comes 10 s after that press; its sound is a new stream.
    local id rest at=
    while :; do
        while read -r id rest; do
            if ! grep -qx "$id" <<<"$before"; then
                stream=$id
                owner=$rest
                at=$(elapsed "$since")
                break
            fi
        done < <(sink_inputs_with_owner)
        [ -z "$stream" ] || break
        over "$since" 20 && break
        sleep 0.1
    done
    if [ -z "$stream" ]; then
        fail "no sound stream reached the sound server within 20 s of pressing 次"
        return 1
    fi
    # The recording goes on until the sound has ended, at most 5 s more.
    local played
    played=$(now)
    while sink_inputs | grep -qx "$stream" && ! over "$played" 5; do
        sleep 0.1
    done
    sleep 0.5
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
    recorder=
    if ! python3 -c 'import sys; sys.exit(0 if 9.0 <= float(sys.argv[1]) else 1)' "$at"; then
        fail "a sound stream ($owner) started $at s after pressing 次, before the 10-second limit ran out"
        return 1
    fi
    if [[ "$owner" != *wine* ]]; then
        fail "the sound stream at the time-up comes from '$owner', not from the program under Wine"
        return 1
    fi
    local peak loud_ms
    read -r peak loud_ms <<<"$(loudness "$work/sound.raw")"
    if [ "$loud_ms" -lt 50 ]; then
        fail "the time-up stream came $at s after 次 but only silence was heard (peak $peak dBFS)"
        return 1
    fi
    pass "a stream from ${owner%% *} ${at} s after 次, ${loud_ms} ms louder than -30 dBFS, peak $peak dBFS"
}

check_registration() {
    begin 5 "registration with the mouse writes the letter"
    local data=$user_folder/Data.txt toroku
    click_control "$main_window" "${main_size[@]}" "${main_BtnJishu[@]}"
    if ! toroku=$(wait_window 10 norumito.exe "$toroku_caption" "${toroku_size[@]}"); then
        fail "a click on 自習 with Data.txt holding Z opened no window '$toroku_caption'" \
            "(windows of norumito.exe: $(other_windows norumito.exe none))"
        return 1
    fi
    if [ -n "$(find_window norumito.exe "$main_caption" "${main_size[@]}")" ]; then
        fail "the main window stays on screen beside '$toroku_caption'"
        return 1
    fi
    let_window_settle
    # A click on the right arrow of the scroll bar moves the letter from A to B.
    local letter_rect
    letter_rect=$(screen_rect "$toroku" "${toroku_size[@]}" "${toroku_ST1[@]}")
    # shellcheck disable=SC2086
    grab "$work/letter.png" $letter_rect
    click_at "$toroku" "${toroku_size[@]}" \
        "$((toroku_SB1[0] + toroku_SB1[2] - 5))" "$((toroku_SB1[1] + toroku_SB1[3] / 2))"
    # shellcheck disable=SC2086
    if ! wait_change 5 "$work/letter.png" $letter_rect; then
        fail "a click on the right arrow of the scroll bar did not change the letter shown"
        return 1
    fi
    click_control "$toroku" "${toroku_size[@]}" "${toroku_Btn1[@]}"
    local since
    since=$(now)
    while holds_byte "$data" Z && ! over "$since" 10; do
        sleep 0.2
    done
    if ! holds_byte "$data" B; then
        fail "after one step of the scroll bar and 登録, Data.txt holds '$(bytes_of "$data")', not the single byte B"
        return 1
    fi
    since=$(now)
    while [ -n "$(find_window norumito.exe "$toroku_caption" "${toroku_size[@]}")" ]; do
        if over "$since" 5; then
            fail "Data.txt holds B, but the window '$toroku_caption' stays on screen"
            return 1
        fi
        sleep 0.1
    done
    pass "Data.txt holds B"
}

# The subsystem field of a Windows program's header: 2 is a windowed
# program, 3 a console program.
pe_subsystem() { # FILE
    python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read(4096)
pe = struct.unpack_from("<I", data, 0x3C)[0]
if data[pe:pe + 4] != b"PE\0\0":
    print("none")
else:
    # The optional header follows the 20-byte file header; the subsystem
    # is at offset 68 in it, for 32-bit and 64-bit programs alike.
    print(struct.unpack_from("<H", data, pe + 24 + 68)[0])
EOF
}

check_teacher() {
    begin 6 "the teacher's shortcut opens the check window without a console"
    local exe subsystem
    for exe in norumito.exe norumito-check.exe; do
        subsystem=$(pe_subsystem "$install_dir/bin/$exe")
        if [ "$subsystem" != 2 ]; then
            fail "bin\\$exe is not a windowed program (subsystem $subsystem; 3 is a console program)"
            return 1
        fi
    done
    if ! "$wine" start /unix "$teacher_link" </dev/null >"$work/teacher.log" 2>&1; then
        fail "Wine could not start '$teacher_name.lnk': $(tail -n 1 "$work/teacher.log")"
        return 1
    fi
    local since window=
    since=$(now)
    while :; do
        window=$(windows_of norumito-check.exe | while read -r id w h x y; do
            [ "$(window_name "$id")" = "$check_caption" ] && echo "$id $w $h $x $y" && break
        done)
        [ -z "$window" ] || break
        if over "$since" 60; then
            fail "no window '$check_caption' within 60 s"
            return 1
        fi
        sleep 0.2
    done
    # A console window would have opened before the program's own window.
    let_window_settle
    local console
    console=$(other_windows conhost.exe none)$(other_windows wineconsole.exe none)
    if [ -n "$console" ]; then
        fail "a console window is open beside the check window: $console"
        return 1
    fi
    pass "'$check_caption', $(cut -d' ' -f2,3 <<<"$window" | tr ' ' x)"
}

check_uninstall() {
    begin 7 "silent uninstall"
    # What the pupil's folder holds now must be there afterwards.
    if [ -n "$user_folder" ] && [ -f "$user_folder/Data.txt" ]; then
        cp "$user_folder/Data.txt" "$work/Data.before"
    fi
    local status=0
    timeout 120 "$wine" "$install_win\\Uninstall.exe" /S </dev/null >"$work/uninstall.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        fail "'Uninstall.exe /S' ended with status $status"
        return 1
    fi
    # The uninstaller goes on from a copy of itself in the temporary folder.
    local since
    since=$(now)
    while [ -e "$install_dir" ] && ! over "$since" 60; do
        sleep 0.2
    done
    wine_idle 60 || true
    if [ -e "$install_dir" ]; then
        fail "$install_win is still there after the uninstall: $(cd "$install_dir" && find . | head -n 5 | tr '\n' ' ')"
        return 1
    fi
    local link
    for link in "$pupil_link" "$teacher_link"; do
        if [ -e "$link" ]; then
            fail "the shortcut '$(basename "$link")' is still there after the uninstall"
            return 1
        fi
    done
    if DISPLAY='' "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
        fail "the uninstall entry $uninstall_key is still there after the uninstall"
        return 1
    fi
    if [ ! -s "$work/Data.before" ]; then
        fail "there was no pupil's Data.txt to keep (the program never made its folder)"
        return 1
    fi
    if ! cmp -s "$work/Data.before" "$user_folder/Data.txt"; then
        fail "the pupil's Data.txt did not survive the uninstall: it held '$(bytes_of "$work/Data.before")'," \
            "now '$(bytes_of "$user_folder/Data.txt")'"
        return 1
    fi
    pass "programs, shortcuts and uninstall entry gone; the pupil's Data.txt still holds '$(bytes_of "$work/Data.before")'"
}

# Closes every program of this prefix, as switching the machine off would.
stop_programs() {
    "$wineserver" -k 2>/dev/null || true
    wine_idle 30 || true
}

check_install || finish
check_shortcuts || finish
if check_pupil_start; then
    check_time_up_sound || true
    check_registration || true
else
    not_run 4 "the drill's time-up sound is played" "the program did not start cleanly (check 3)"
    not_run 5 "registration with the mouse writes the letter" "the program did not start cleanly (check 3)"
fi
check_teacher || true
stop_programs
check_uninstall || true
finish
