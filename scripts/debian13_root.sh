#!/usr/bin/env bash
# Makes a Debian 13 (trixie) build root in the Qt cache, in which Qt 6.8 for
# the browser and the page are built with Debian 13's emscripten, clang,
# binaryen, CMake, Ninja and Qt 6.8's own host tools (moc, rcc, uic), while
# this machine's own system stays on Debian 12 (its Qt 6.4 builds the desktop
# programs). Nothing of Debian 13 is installed into this machine's system:
# the root is a folder of its own, made by debootstrap from the same package
# sources this machine uses.
#
#   scripts/debian13_root.sh          make it unless it is there, print its path
#                                     (the one line on standard output)
#   scripts/debian13_root.sh --path   print where it is (or would be) and stop
#   scripts/debian13_root.sh --check  succeed when it is made, with the packages
#                                     below, and stop
#   scripts/debian13_root.sh --run DIRS COMMAND...
#                                     run COMMAND in the root (as root), with
#                                     the folders DIRS of this machine (colon-
#                                     separated: the checkout, the Qt cache)
#                                     seen at the same paths inside it
#
# Safe to run again: a finished root is kept; one whose making stopped, or
# made with another package list, is made again from the start.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/common.sh"
source "$here/scripts/qt_source.sh"

cache=$(norumito_qt_cache)
root=$cache/debian13-root
suite=trixie

# What the root holds besides Debian's minimal base: the browser's compilers
# (emscripten brings clang, lld and binaryen with it; nodejs runs its
# JavaScript tools), the build tools, Qt 6.8's host tools and its CMake files,
# dpkg-dev for Qt's source package, and what the page's own build reads: the
# fonts it ships, cut down with fontTools, Qt's Japanese texts, and the
# licence files it copies.
packages=(emscripten clang binaryen nodejs cmake ninja-build dpkg-dev perl python3
          qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6core6t64
          python3-fonttools fonts-ipafont-gothic fonts-liberation ca-certificates)
stamp=$({ echo "$suite"; printf '%s\n' "${packages[@]}"; } | sha256sum | cut -c1-16)

# The package source: the first Debian entry of this machine's own lists
# (either format), its suite swapped for Debian 13's.
debian_mirror() {
    local uri
    uri=$(grep -h -E '^URIs:.*/debian/?$' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 |
        awk '{print $2}' || true)
    [ -n "$uri" ] || uri=$(grep -h -E '^deb [^[]*/debian/? ' /etc/apt/sources.list \
        /etc/apt/sources.list.d/*.list 2>/dev/null | head -n 1 | awk '{print $2}' || true)
    echo "${uri:-http://deb.debian.org/debian}"
}

# in_root DIRS COMMAND...: COMMAND inside the root, in a mount namespace of its
# own, with the kernel's folders and the folders DIRS (separated by colons)
# bound in at their own paths. DNS and the proxy settings come from this
# machine. On a machine the namespace's mounts are private, and go with it
# however the command ends. Inside a chroot (a new machine's check runs CI in
# one) "/" is no mount point and its propagation cannot be changed: the
# mounts are then seen by the chroot's maker as well, and a later call finds
# them there and mounts nothing twice.
in_root() {
    local dir=$1 propagation=private
    shift
    unshare -m --propagation private true 2>/dev/null || propagation=unchanged
    unshare -m --propagation "$propagation" bash -c '
        set -e
        root=$1 dir=$2
        shift 2
        mounted() { mountpoint -q "$root$1"; }
        mounted /proc || mount -t proc proc "$root/proc"
        mounted /dev || mount --rbind /dev "$root/dev"
        mounted /sys || mount --rbind /sys "$root/sys"
        mounted /tmp || mount -t tmpfs tmpfs "$root/tmp"
        IFS=: read -r -a dirs <<<"$dir"
        for d in "${dirs[@]}"; do
            [ -n "$d" ] || continue
            mkdir -p "$root$d"
            mounted "$d" || mount --bind "$d" "$root$d"
        done
        cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
        exec chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
            HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" ${http_proxy:+http_proxy=$http_proxy} \
            ${https_proxy:+https_proxy=$https_proxy} "$@"
    ' in_root "$root" "$dir" "$@"
}

root_made() {
    [ -f "$root/.norumito-complete" ] && [ "$(cat "$root/.norumito-complete")" = "$stamp" ]
}

case ${1:-} in
--path)
    echo "$root"
    exit 0
    ;;
--check)
    root_made
    exit
    ;;
--run)
    shift
    root_made || {
        echo "The Debian 13 root is not made yet (scripts/debian13_root.sh)." >&2
        exit 1
    }
    in_root "$@"
    exit
    ;;
esac

if root_made; then
    echo "$root"
    exit 0
fi
[ "$(id -u)" -eq 0 ] || {
    echo "The Debian 13 root is made as root (debootstrap, chroot); run this once as root." >&2
    exit 1
}
ensure_packages debootstrap >&2
start=$(date +%s)
log=$cache/debian13-root.log
mkdir -p "$cache"
rm -rf "$root"
mirror=$(debian_mirror)
echo >&2 "Debian 13 root: debootstrap $suite from $mirror (log in $log)"
if ! debootstrap --variant=minbase --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
    "$suite" "$root" "$mirror" >"$log" 2>&1; then
    echo >&2 "Debian 13 root: debootstrap failed: $(grep -m1 -E 'E:|W: Failure' "$log" || true) (see $log)"
    exit 1
fi
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb-src $mirror $suite main
EOF
# No manual pages or translations of them: less to unpack, nothing to read.
cat >"$root/etc/dpkg/dpkg.cfg.d/norumito-nodoc" <<'EOF'
path-exclude=/usr/share/man/*
path-exclude=/usr/share/locale/*/LC_MESSAGES/*.mo
EOF
echo >&2 "Debian 13 root: installing ${packages[*]}"
if ! in_root "" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends ${packages[*]}" >>"$log" 2>&1; then
    echo >&2 "Debian 13 root: the packages could not be installed: $(grep -m1 -E '^E:' "$log" || true) (see $log)"
    exit 1
fi
in_root "" apt-get clean >>"$log" 2>&1 || true
echo "$stamp" >"$root/.norumito-complete"
echo >&2 "Debian 13 root: made in $(($(date +%s) - start)) s, in $root"
echo "$root"
