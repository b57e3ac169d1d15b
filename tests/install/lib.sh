# Shared by the install tests: small checks that say what failed, and the
# installed program driven on a virtual display as a pupil would drive it.

NORUMITO_PASSES=0
NORUMITO_FAILURES=0

pass() { echo "PASS: $*"; NORUMITO_PASSES=$((NORUMITO_PASSES + 1)); }
fail() { echo "FAIL: $*"; NORUMITO_FAILURES=$((NORUMITO_FAILURES + 1)); }
# Runs COMMAND and passes or fails DESCRIPTION by its status. The whole
# condition must be the one command: in `check "…" A && B` the shell runs B
# outside check, so a false B would still print PASS. Two conditions are two
# checks; chained_checks below finds any that slipped in.
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# Prints every check in FILES whose command line goes on past the check with
# &&, ||, | or ; (quoted text and continuation lines taken into account).
chained_checks() { # FILES...
    python3 - "$@" <<'PY'
import re, sys
for path in sys.argv[1:]:
    text = open(path, encoding="utf-8").read().replace("\\\n", " ")
    for number, line in enumerate(text.split("\n"), 1):
        if not re.match(r"\s*check\s", line):
            continue
        bare = re.sub(r"'[^']*'|\"(\\.|[^\"\\])*\"", "''", line)
        bare = re.sub(r"<\([^()]*\)", "''", bare)  # a process substitution is one argument
        bare = re.sub(r"\s#.*$", "", bare)
        if re.search(r"&&|\|\||\||;", bare):
            print(f"{path}: {line.strip()}")
PY
}

# The closing line for the test log, and the exit status.
finish() {
    echo "$NORUMITO_PASSES passed, $NORUMITO_FAILURES failed"
    [ "$NORUMITO_FAILURES" -eq 0 ]
}

# Every file of the installed layout, relative to the root, sorted.
installed_files() { # ROOT
    (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
}

# The value of KEY in the [Desktop Entry] group of a desktop file.
desktop_value() { # FILE KEY
    sed -n '/^\[Desktop Entry\]/,/^\[/p' "$1" | grep -m1 -F "$2=" | cut -d= -f2-
}

# The checks of one desktop entry: it validates, starts COMMAND, and names an
# icon that is installed under ROOT.
check_desktop_entry() { # ROOT FILE NAME COMMAND
    local root=$1 file=$2 name=$3 command=$4
    check "$file validates" desktop-file-validate "$root/usr/share/applications/$file"
    local f=$root/usr/share/applications/$file
    check "$file: Name" [ "$(desktop_value "$f" Name)" = "$name" ]
    check "$file: Exec" [ "$(desktop_value "$f" Exec)" = "$command" ]
    check "$file: English Comment" [ -n "$(desktop_value "$f" Comment)" ]
    check "$file: Japanese Comment" [ -n "$(desktop_value "$f" 'Comment[ja]')" ]
    local categories
    categories=$(desktop_value "$f" Categories)
    check "$file: Education and a second category ($categories)" \
        bash -c '[[ "$1" == Education\;*\;* ]]' _ "$categories"
    local icon
    icon=$(desktop_value "$f" Icon)
    check "$file: icon $icon installed" [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]
}

# Waits for a visible window whose whole title is TITLE and prints its id.
wait_window() { # TITLE
    timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1
}

# Clicks at X,Y inside a window, as a pupil's mouse would.
# A window that has just been shown ignores the mouse for the double-click
# interval (400 ms unless the desktop says otherwise), as a pupil's second click
# of a double click must not land on it: wait that out, as a person would.
click_at() { # WINDOW X Y
    sleep 0.6
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Presses Enter in a box once it is on screen, as a pupil would. A box that
# has just opened ignores keys and clicks for the double-click interval, so
# that the second press of a double press cannot close it unseen: wait that
# out, as for a click.
answer_box() { # BOX
    sleep 0.6
    xdotool windowfocus --sync "$1" key Return
}

# Waits until FILE holds exactly TEXT.
wait_content() { # FILE TEXT
    local i
    for i in $(seq 1 300); do
        [ "$(cat "$1" 2>/dev/null)" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# The program's error boxes, which it also writes on standard error.
error_lines() { # STDERR-FILE
    grep '^norumito: ' "$1" || true
}

MAIN_TITLE='ノルミトの練習（MADE BY ソラネコ塾）'
BOX_TITLE='ノルミト変換'
TOROKU_TITLE='登録'

# Starts the program (the words of COMMAND, with the environment the caller
# set) in the background, its standard error in $ERR; sets PROGRAM_PID. A
# program that hangs is ended after two minutes.
# Each run gets a session bus of its own, as a desktop login has: without one
# the program's start depends on what the machine has installed (libdbus,
# asked to find a bus that is not there, may start one through dbus-x11 or
# give up), and the test would pass on one machine and fail on the next.
start_program() { # COMMAND...
    timeout 120 dbus-run-session -- "$@" 2>"$ERR" &
    PROGRAM_PID=$!
}

# Closes the main window with Alt+C and sets STATUS to the program's exit
# status (when the window never came up, the program is ended).
close_main() { # WINDOW
    if [ -n "$1" ]; then
        xdotool windowfocus --sync "$1" key --clearmodifiers alt+c
    else
        kill "$PROGRAM_PID" 2>/dev/null || true
    fi
    STATUS=0
    wait "$PROGRAM_PID" || STATUS=$?
}

# Waits for a visible window with the whole title TITLE other than window
# OTHER, and prints its id.
wait_other_window() { # TITLE OTHER
    local i id
    for i in $(seq 1 300); do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            [ "$id" != "$2" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
}

# The installed program started as the menu entry starts it, in fresh logins
# under WORK: the per-user folder, the sounds from the installed folder, the
# letter kept, the pupil's registration, an unwritable folder.
program_scenarios() { # WORK COMMAND...
    local work=$1
    shift
    local main box toroku
    export QT_QPA_PLATFORM=xcb
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    unset XDG_DATA_HOME
    ERR=$work/stderr

    # A fresh login: the folder is made with "Z"; the sounds come from the
    # installed folder (a missing one would raise an error box at start, which
    # would also keep Alt+C from reaching the main window).
    export HOME=$work/pupil1
    mkdir -p "$HOME"
    local folder=$HOME/.local/share/norumito
    start_program "$@"
    main=$(wait_window "$MAIN_TITLE")
    check "fresh login: the main window comes up" [ -n "$main" ]
    check "fresh login: Data.txt holds Z" [ "$(cat "$folder/Data.txt" 2>/dev/null)" = Z ]
    check "fresh login: only Data.txt in the folder, no sound copied" \
        [ "$(ls -A "$folder" 2>/dev/null)" = Data.txt ]
    close_main "$main"
    check "fresh login: Alt+C ends the program with status 0 (got $STATUS)" [ "$STATUS" = 0 ]
    check "fresh login: no error box" [ -z "$(error_lines "$ERR")" ]
    error_lines "$ERR"

    # The pupil registers in that folder: 自習 opens 登録, 登録 writes "A".
    start_program "$@"
    main=$(wait_window "$MAIN_TITLE")
    [ -n "$main" ] && click_at "$main" 472 332 # 自習
    toroku=$(wait_window "$TOROKU_TITLE")
    check "registration: 自習 opens the registration window" [ -n "$toroku" ]
    [ -n "$toroku" ] && click_at "$toroku" 188 48 # 登録
    check "registration: Data.txt holds A" wait_content "$folder/Data.txt" A
    # The self-study window comes up; its 終了 goes back to the main window.
    local jishu
    jishu=$(wait_other_window "$MAIN_TITLE" "$main")
    check "registration: the self-study window comes up" [ -n "$jishu" ]
    [ -n "$jishu" ] && click_at "$jishu" 584 332 # 終了
    main=$(wait_other_window "$MAIN_TITLE" "$jishu")
    close_main "$main"
    check "registration: the program ends with status 0 (got $STATUS)" [ "$STATUS" = 0 ]
    check "registration: no error box" [ -z "$(error_lines "$ERR")" ]
    error_lines "$ERR"

    # The next start keeps the letter.
    start_program "$@"
    main=$(wait_window "$MAIN_TITLE")
    close_main "$main"
    check "next start: the program ends with status 0 (got $STATUS)" [ "$STATUS" = 0 ]
    check "next start: the letter is kept" [ "$(cat "$folder/Data.txt")" = A ]
    check "next start: no error box" [ -z "$(error_lines "$ERR")" ]

    # A folder that cannot be made (a file stands where a parent folder
    # belongs, which stops root too): the box names it, the window comes up.
    export HOME=$work/pupil2
    mkdir -p "$HOME"
    printf 'not a folder' > "$work/afile"
    export XDG_DATA_HOME=$work/afile
    start_program "$@"
    box=$(wait_window "$BOX_TITLE")
    check "unwritable folder: an error box at start" [ -n "$box" ]
    check "unwritable folder: the box names the folder" grep -qF "$work/afile/norumito" "$ERR"
    [ -n "$box" ] && answer_box "$box"
    main=$(wait_window "$MAIN_TITLE")
    check "unwritable folder: the main window comes up after the box" [ -n "$main" ]
    close_main "$main"
    check "unwritable folder: the program ends with status 0 (got $STATUS)" [ "$STATUS" = 0 ]
    check "unwritable folder: no other folder is used" [ ! -e "$HOME/.local" ]
    unset XDG_DATA_HOME
}
