#!/usr/bin/env bash
# The Debian package: ./package.sh builds norumito_<version>_<arch>.deb whose
# file list is the installed layout and whose control fields say what a school
# needs; lintian finds no error. With CI set, or NORUMITO_TEST_APT=1, it is also
# installed with apt-get (as root), its menu entry's command is run on a
# virtual display, and it is removed again, leaving no installed file behind
# and the pupils' folders alone. Run it under xvfb-run:
# package_check.sh BUILD-TREE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/../../scripts/common.sh"
root=$(cd "$here/../.." && pwd)
build=$(realpath "$1")

work=$(mktemp -d /tmp/norumito-package.XXXXXX)
chmod 755 "$work" # apt reads the package as its own user
cleanup() {
    [ -n "${NORUMITO_PULSE_PID:-}" ] && { kill "$NORUMITO_PULSE_PID" 2>/dev/null; wait "$NORUMITO_PULSE_PID" 2>/dev/null; rm -rf "$NORUMITO_PULSE_DIR"; }
    rm -rf "$work"
}
trap cleanup EXIT

# ---- building it -------------------------------------------------------------

version=$(sed -n 's/^project(norumito VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
if NORUMITO_PACKAGE_BUILD=$build/package-build "$root/package.sh" "$work/out" >"$work/package.log" 2>&1; then
    pass "./package.sh builds"
else
    tail -50 "$work/package.log"
    fail "./package.sh builds"
    finish
    exit
fi
deb=$work/out/norumito_${version}_${arch}.deb
release=$(. /etc/os-release && echo "$PRETTY_NAME")
check "./package.sh names the release it built for ($release)" grep -qF "Built for $release: install it on classroom machines of the same release." "$work/package.log"
check "the package is norumito_${version}_${arch}.deb" [ -f "$deb" ]
[ -f "$deb" ] || { finish; exit; }

# ---- what is in it -----------------------------------------------------------

check "the package holds exactly the files of the layout" \
    diff -u "$here/expected_files.txt" <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)

field() { dpkg-deb -f "$deb" "$1"; }
check "Package: norumito" [ "$(field Package)" = norumito ]
check "Version: $version" [ "$(field Version)" = "$version" ]
check "Section: education" [ "$(field Section)" = education ]
check "Maintainer names the project" bash -c '[[ "$1" == *ノルミト変換*"<"*@*">" ]]' _ "$(field Maintainer)"
depends=$(field Depends)
echo "Depends: $depends"
for need in "fonts-ipafont-gothic" "fonts-liberation" "pulseaudio | pipewire-pulse" \
            "libqt6widgets6" "libqt6multimedia6" "libqt6gui6" "libqt6core6" "libc6" "libstdc++6"; do
    check "Depends: $need" bash -c '[[ ", $1," == *", $2"[\ ,]* ]]' _ "$depends" "$need"
done
description=$(field Description)
check "Description: English" grep -q 'primary-school pupils practise' <<<"$description"
check "Description: Japanese" grep -q '小学生が単位の換算' <<<"$description"

# lintian: no error. Warnings are printed for the log.
lintian_out=$(lintian --allow-root "$deb" 2>&1)
echo "$lintian_out"
check "lintian: no error" bash -c '! grep -q "^E: " <<<"$1"' _ "$lintian_out"

# ---- installing it -----------------------------------------------------------

apt_check() {
    if [ "$(id -u)" -ne 0 ]; then
        fail "installing the package needs root"
        return
    fi
    if dpkg-query -W -f='${Status}' norumito 2>/dev/null | grep -q 'install ok installed'; then
        echo "SKIP: norumito is already installed on this machine; the apt check leaves it alone"
        return
    fi
    export DEBIAN_FRONTEND=noninteractive
    local apt=(apt-get -y -q -o DPkg::Lock::Timeout=600)
    # Whatever else apt brings is removed again afterwards.
    local extra
    extra=$("${apt[@]}" install -s "$deb" 2>/dev/null | sed -n 's/^Inst \([^ ]*\) .*/\1/p' | grep -vx norumito | tr '\n' ' ')
    [ -n "$extra" ] && echo "apt also installs: $extra"
    if "${apt[@]}" install "$deb" >"$work/apt.log" 2>&1; then
        pass "apt-get install ./$(basename "$deb")"
    else
        cat "$work/apt.log"
        fail "apt-get install ./$(basename "$deb")"
        return
    fi

    local f missing=0
    while read -r f; do
        [ -e "/$f" ] || { echo "not installed: /$f"; missing=1; }
    done <"$here/expected_files.txt"
    check "every file of the layout is installed" [ "$missing" = 0 ]
    check "the installed desktop entries validate" desktop-file-validate \
        /usr/share/applications/org.norumito.Norumito.desktop /usr/share/applications/org.norumito.Norumito.Check.desktop
    local menu_command
    read -r -a menu_command <<<"$(desktop_value /usr/share/applications/org.norumito.Norumito.desktop Exec)"
    check "the menu entry's command is the installed program" [ "$(command -v "${menu_command[0]}")" = /usr/bin/norumito ]
    [ -z "${PULSE_SERVER:-}" ] && start_sound_server
    program_scenarios "$work" "${menu_command[@]}"

    if "${apt[@]}" remove norumito >"$work/apt-remove.log" 2>&1; then
        pass "apt-get remove norumito"
    else
        cat "$work/apt-remove.log"
        fail "apt-get remove norumito"
    fi
    [ -n "$extra" ] && "${apt[@]}" remove $extra >/dev/null 2>&1
    local left=0
    while read -r f; do
        [ -e "/$f" ] && { echo "left behind: /$f"; left=1; }
    done <"$here/expected_files.txt"
    check "removing leaves no installed file behind" [ "$left" = 0 ]
    check "removing leaves no /usr/share/norumito behind" [ ! -e /usr/share/norumito ]
    check "removing leaves no /usr/share/doc/norumito behind" [ ! -e /usr/share/doc/norumito ]
    check "removing leaves the pupils' folders alone" [ "$(cat "$work/pupil1/.local/share/norumito/Data.txt")" = A ]
}

if [ -n "${CI:-}" ] || [ "${NORUMITO_TEST_APT:-}" = 1 ]; then
    apt_check
else
    echo "SKIP: installing with apt (set NORUMITO_TEST_APT=1, as root, to run it)"
fi

finish
