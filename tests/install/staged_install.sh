#!/usr/bin/env bash
# The staged install (cmake --install with DESTDIR) holds every file of the
# installed layout; the desktop entries, the metainfo and the manual pages pass
# Debian's validators; the staged program, started with its menu entry's
# command on a virtual display, works in a fresh login's own folder with the
# installed sounds. Run it under xvfb-run: staged_install.sh BUILD-TREE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=$(realpath "$1")

source "$here/../../scripts/common.sh"
work=$(mktemp -d /tmp/norumito-staged.XXXXXX)
at_exit "rm -rf '$work'"
# A sound server of its own when the run has none.
[ -n "${PULSE_SERVER:-}" ] || start_sound_server

# ---- the checks themselves ---------------------------------------------------

chained=$(chained_checks "$here"/*.sh)
check "every check's condition is inside the check" [ -z "$chained" ]
[ -n "$chained" ] && echo "$chained"

# ---- the files -------------------------------------------------------------

stage=$work/stage
if DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    pass "cmake --install with DESTDIR"
else
    cat "$work/install.log"
    fail "cmake --install with DESTDIR"
    finish
    exit
fi
check "the staged install holds exactly the files of the layout" \
    diff -u "$here/expected_files.txt" <(installed_files "$stage")
for program in norumito norumito-check; do
    check "$program is executable" [ -x "$stage/usr/bin/$program" ]
done

check_desktop_entry "$stage" org.norumito.Norumito.desktop "ノルミト変換" "norumito --user-folder"
check_desktop_entry "$stage" org.norumito.Norumito.Check.desktop "ノルミト変換 確認表（先生用）" "norumito-check --window"

metainfo=$stage/usr/share/metainfo/org.norumito.Norumito.metainfo.xml
check "the metainfo validates" appstreamcli validate --no-net "$metainfo"
check "metainfo: id matches the desktop entry" grep -q '<id>org.norumito.Norumito</id>' "$metainfo"
check "metainfo: launches the installed desktop entry" \
    grep -q '<launchable type="desktop-id">org.norumito.Norumito.desktop</launchable>' "$metainfo"
check "metainfo: Japanese name" grep -q '<name>ノルミト変換</name>' "$metainfo"
check "metainfo: English name" grep -q '<name xml:lang="en">' "$metainfo"
check "metainfo: English summary" grep -q '<summary>[A-Za-z]' "$metainfo"
check "metainfo: Japanese summary" grep -q '<summary xml:lang="ja">' "$metainfo"
check "metainfo: Japanese description" grep -q '<p xml:lang="ja">' "$metainfo"
check "metainfo: English description" grep -Pzq '<description>\s*<p>\s*[A-Za-z]' "$metainfo"
check "metainfo: content rating" grep -q '<content_rating type="oars-1.1"' "$metainfo"
check "metainfo: no screenshot" bash -c '! grep -q screenshot "$1"' _ "$metainfo"

for page in norumito norumito-check; do
    man=$stage/usr/share/man/man1/$page.1.gz
    warnings=$(zcat "$man" | groff -k -man -Tutf8 -ww -z 2>&1)
    check "man page $page: formats without warnings" [ -z "$warnings" ]
    [ -n "$warnings" ] && echo "$warnings"
    check "man page $page: names the command" bash -c 'zcat "$1" | grep -q "^$2 \\\\- "' _ "$man" "$page"
done

for png in "$stage"/usr/share/icons/hicolor/*/apps/org.norumito.Norumito.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    check "icon $size is a PNG of that size" bash -c 'file "$1" | grep -q "PNG image data, ${2/x/ x }"' _ "$png" "$size"
done

# Any prefix: the sounds go beside the program, where it looks for them.
other=$work/other
DESTDIR=$other cmake --install "$build" --prefix /opt/norumito >/dev/null 2>&1
check "another prefix: the program under it" [ -x "$other/opt/norumito/bin/norumito" ]
check "another prefix: the sounds under it" [ -f "$other/opt/norumito/share/norumito/MP0.wav" ]

# ---- the staged program ----------------------------------------------------

export PATH=$stage/usr/bin:$PATH
read -r -a menu_command <<<"$(desktop_value "$stage/usr/share/applications/org.norumito.Norumito.desktop" Exec)"
program_scenarios "$work" "${menu_command[@]}"

# Without the option nothing changes: the current folder is the working
# folder; the sounds still come from the installed folder.
export HOME=$work/pupil3
mkdir -p "$HOME" "$work/classroom"
printf 'Z' >"$work/classroom/Data.txt"
(cd "$work/classroom" && start_program norumito && echo "$PROGRAM_PID" >"$work/pid")
PROGRAM_PID=$(cat "$work/pid")
main=$(wait_window "$MAIN_TITLE")
check "no option: the main window comes up" [ -n "$main" ]
[ -n "$main" ] && press_until_gone "$main" alt+c
# The program is a child of the subshell; wait for it through its pid.
timeout 60 tail --pid="$PROGRAM_PID" -f /dev/null
check "no option: no error box" [ -z "$(error_lines "$ERR")" ]
check "no option: the current folder is left as it was" [ "$(ls -A "$work/classroom")" = Data.txt ]
check "no option: no per-user folder" [ ! -e "$HOME/.local" ]

# A display that answers but refuses this login (sudo without the X
# authority): one line with the server's reason and status 1 or 2, where Qt
# alone would abort.
for program in "norumito --user-folder" "norumito-check --window"; do
    status=0
    XAUTHORITY=$work/no-authority timeout 60 $program >"$work/refused.out" 2>"$work/refused.err" || status=$?
    want=1
    [ "$program" = "norumito-check --window" ] && want=2
    check "$program refused by the display: status $want" [ "$status" = "$want" ]
    check "$program refused by the display: one line" [ "$(wc -l <"$work/refused.err")" = 1 ]
    check "$program refused by the display: the server's reason" \
        grep -q "cannot reach.*(Authorization required\|cannot be reached (Authorization required" "$work/refused.err"
    cat "$work/refused.err"
done

finish
