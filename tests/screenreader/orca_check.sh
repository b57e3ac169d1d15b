#!/usr/bin/env bash
# What Orca itself says over the program, driven from the keyboard as a pupil
# who listens drives it: Debian's Orca and speech-dispatcher (its dummy
# output), in a session with its own D-Bus and accessibility bus, on the
# virtual display xvfb-run gives it. Qt turns its accessibility on because
# Orca asks for it, as on a pupil's desktop. What Orca says is read from its
# debug output (the "SPEECH OUTPUT" lines); every step waits for what Orca
# says in answer to it, up to a generous limit, never for a fixed time.
#
# Checked: the prompt after 次, TIME UP and the answer after the move to
# リセット (heard after it, so not cut short), the letter at a step of the
# registration's scroll bar, and the letter the self-study window shows
# after 登録; in the self-study test, the number picked in a list as the focus
# enters it, the last three seconds, and TIME UP with the answer after the
# memorise box that opens with it has been read.
#
#   xvfb-run -a orca_check.sh PROGRAM SOUND-FOLDER
#
# Orca refuses to start while another Orca of the same user runs: the session
# runs in a process namespace of its own (unshare), where it sees none.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Seconds that each step may take before Orca is taken not to say it at all.
limit=${NORUMITO_ORCA_LIMIT:-90}

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${log:-}" ] && [ -f "$log" ]; then
        echo "--- what Orca said:" >&2
        grep -a "SPEECH OUTPUT" "$log" >&2
        echo "--- the end of Orca's debug output:" >&2
        tail -n 40 "$log" >&2
    fi
    exit 1
}

# ---- inside the session (dbus-run-session, in its own process namespace) ----

if [ "${1:-}" = --inside ]; then
    work=$2
    program=$3
    log=$work/orca.log
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
    # Orca's own words (its role names) in English, whatever the machine's locale.
    export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=
    export SPEECHD_ADDRESS=unix_socket:$work/speechd.sock
    # What this session started ends with it (a namespace of its own ends it anyway).
    trap 'kill $(jobs -p) 2>/dev/null' EXIT
    mkdir -p "$HOME" "$XDG_CONFIG_HOME/speech-dispatcher" "$work/speechd-log"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    # speech-dispatcher with its dummy output module: the texts reach a speech
    # server as on a desktop, and nothing needs a voice.
    cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
EOF
    speech-dispatcher -s -t 0 -l 5 -L "$work/speechd-log" -c unix_socket -S "$work/speechd.sock" \
        >"$work/speechd.out" 2>&1 &
    deadline=$((SECONDS + limit))
    until [ -S "$work/speechd.sock" ]; do
        [ $SECONDS -lt $deadline ] || fail "speech-dispatcher made no socket in ${limit} s: $(cat "$work/speechd.out")"
        sleep 0.1
    done

    # Orca writes its debug output through Python, which holds it back in a
    # buffer unless it goes to a terminal: script(1) gives it one, and writes
    # what comes out to the log as it comes.
    script -qfec "orca --debug-file=/dev/stdout" "$log" </dev/null >/dev/null 2>&1 &

    mark=0
    heard=
    # said PATTERN: waits until Orca says a line matching the extended regular
    # expression PATTERN (the whole line it speaks), after the line it said
    # last time; `heard` is then that line.
    said() {
        local pattern=$1 found deadline=$((SECONDS + limit))
        while :; do
            found=$(grep -a -n "SPEECH OUTPUT: '" "$log" 2>/dev/null \
                | sed -E "s/^([0-9]+):.*SPEECH OUTPUT: '(.*)' ?\{.*$/\1:\2/" \
                | awk -F: -v m="$mark" '$1 > m' | grep -a -m1 -E "^[0-9]+:($pattern)$")
            if [ -n "$found" ]; then
                mark=${found%%:*}
                heard=${found#*:}
                echo "Orca said: '$heard'"
                return 0
            fi
            [ $SECONDS -lt $deadline ] || fail "Orca did not say /$pattern/ within ${limit} s"
            sleep 0.1
        done
    }
    press() {
        echo "key: $1"
        xdotool key "$1" || fail "xdotool could not press $1"
    }

    said "Screen reader on\\."
    grep -a -q "SPEECH: Using speech server factory: speechdispatcherfactory" "$log" ||
        fail "Orca speaks without speech-dispatcher"
    # On the display, whatever platform the other tests' environment names.
    (cd "$work/folder" && QT_QPA_PLATFORM=xcb exec "$program") >"$work/program.out" 2>&1 &
    said "ノルミトの練習（MADE BY ソラネコ塾）"
    said "問題数 scroll bar 20\\."
    press Tab
    said "selected radio button"
    press Tab
    said "リセット push button\\."
    press space
    said "次 push button\\."

    # 次: the prompt, which the focus (still on 次) does not say. It is the text
    # the prompt label was given just before.
    press space
    said "notification .*"
    prompt=${heard#notification }
    prompt=${prompt%.}
    case $prompt in
    *'>'*) ;;
    *) fail "after 次 Orca said '$heard', not a prompt" ;;
    esac
    grep -a -q -F "accessible-name for [label | $prompt]" "$log" ||
        fail "Orca said the prompt '$prompt', which the prompt label never showed"

    # Ten seconds later: the focus moves to リセット, and TIME UP with the answer
    # is said after it.
    said "リセット push button\\."
    said "notification TIME UP .*"
    answer=${heard#notification TIME UP }
    answer=${answer%.}
    answer=${answer% }
    case $answer in
    *=*) ;;
    *) fail "at the time-up Orca said '$heard', without the answer" ;;
    esac
    # The answer is the prompt's: "kg>g" is answered by "1kg=1000g".
    from=${prompt%%>*}
    to=${prompt#*>}
    to=${to% }
    case $answer in
    *"$from"*"$to"* | *"$to"*"$from"*) ;;
    *) fail "the answer '$answer' is not the one of the prompt '$prompt'" ;;
    esac

    # 自習: the registration window, its letter; one step on says B.
    press Tab
    said "自習 push button\\."
    press space
    said "登録\\."
    said "生徒番号 scroll bar 1\\."
    said "notification A\\."
    press Right
    said "2"
    said "notification B\\."
    press Tab
    said "登録 push button\\."
    # 登録: the self-study window opens and says the letter registered.
    press space
    said "ノルミトの練習（MADE BY ソラネコ塾）"
    said "selected radio button"
    said "notification B\\."
    [ "$(cat "$work/folder/Data.txt")" = B ] || fail "Data.txt holds '$(cat "$work/folder/Data.txt")', not B"

    # The self-study test: a list says the number picked in it as the focus
    # enters it; the last three seconds of a prompt are said; the memorise box
    # that opens at the time-up is read first, then TIME UP and the answer.
    press Tab
    said "左の数\\."
    said "List with 6 items\\."
    said "notification 1\\."
    press Tab
    said "右の数\\."
    said "List with 6 items\\."
    said "notification 1\\."
    press Tab
    said "リセット push button\\."
    press space
    said "次 push button\\."
    press space
    said "notification .*>.*"
    said "notification 3 秒\\."
    said "notification 2 秒\\."
    said "notification 1 秒\\."
    said "10秒間覚えてください\\."
    said "OK push button\\."
    said "notification TIME UP .*=.*"
    press Return
    echo "--- everything Orca said:"
    grep -a "SPEECH OUTPUT" "$log" | sed -E "s/.*SPEECH OUTPUT: '(.*)' ?\{.*$/  \1/"
    exit 0
fi

# ---- outside: the folders, the sound server, the session ----

program=$(realpath "$1")
sounds=$(realpath "$2")
[ -n "${DISPLAY:-}" ] || fail "no display: run it under xvfb-run"
for tool in orca speech-dispatcher dbus-run-session xdotool script; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/common.sh lists it)"
done

work=$(mktemp -d /tmp/norumito-orca.XXXXXX)
if [ -z "${PULSE_SERVER:-}" ]; then
    source "$here/../../scripts/common.sh"
    start_sound_server >/dev/null
    trap 'stop_sound_server; rm -rf "$work"' EXIT
else
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/folder"
cp "$sounds"/MP0.wav "$sounds"/MP1.wav "$sounds"/MP2.wav "$work/folder/"
printf 'Z' >"$work/folder/Data.txt"

# A process namespace of its own: Orca sees no other Orca, and everything the
# session started ends with it. Without root, a user namespace gives one.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
    isolate=(unshare --pid --fork --mount-proc)
elif unshare --user --map-root-user --pid --fork --mount-proc true 2>/dev/null; then
    isolate=(unshare --user --map-root-user --pid --fork --mount-proc)
else
    pgrep -u "$(id -u)" -x orca >/dev/null && fail "another Orca of this user runs, and no namespace keeps it apart"
    isolate=()
fi
# dbus-run-session's notes on the processes the namespace hands it are left out.
"${isolate[@]}" dbus-run-session -- bash "$0" --inside "$work" "$program" \
    2> >(grep -v -e "ignoring unknown child" -e "fd limit" >&2)
status=$?
if [ $status -ne 0 ] && [ -f "$work/program.out" ]; then
    echo "--- the program's output:" >&2
    tail -n 20 "$work/program.out" >&2
fi
exit $status
