#!/usr/bin/env bash
# Builds the installers for classroom machines, into this folder (or into the
# folder given last):
#
#   ./package.sh [FOLDER]           the Debian package norumito_<version>_<arch>.deb,
#                                   installed with: sudo apt-get install ./norumito_*.deb
#                                   on machines of the release it was built on (named
#                                   on standard error)
#   ./package.sh windows [FOLDER]   the Windows installer norumito-<version>-win64.exe,
#                                   cross-built here; Qt for Windows is built first
#                                   when this machine has none (30 to 40 minutes, once)
#   ./package.sh web [FOLDER]       the web page norumito-web-<version>.zip: static files
#                                   for any web server (README, "In the browser"); Qt for
#                                   the browser is built first when this machine has none
#   ./package.sh check-web [FOLDER] the teachers' check page norumito-check-web-<version>.zip:
#                                   the check window and day sheet as a page of its own
#                                   (README, "先生用の確認ページ"), for a folder pupils do not use
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

if [ "${1:-}" = windows ]; then
    out=$(realpath -m "${2:-.}")
    ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_WINDOWS_PACKAGES[@]}"
    build=${NORUMITO_WINDOWS_BUILD:-build-windows}
    build_windows "$build" --target norumito norumito-check norumito_sounds
    installer=$(cd "$build" && ls norumito-*-win64.exe)
    mkdir -p "$out"
    cp "$build/$installer" "$out/$installer"
    echo "$out/$installer"
    exit 0
fi

if [ "${1:-}" = check-web ]; then
    out=$(realpath -m "${2:-.}")
    ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_WEB_PACKAGES[@]}"
    build=${NORUMITO_WEB_BUILD:-build-web}
    build_web "$build"
    make_web_zip "$build/check-site" "$out" norumito-check-web
    exit 0
fi

if [ "${1:-}" = web ]; then
    out=$(realpath -m "${2:-.}")
    ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_WEB_PACKAGES[@]}"
    build=${NORUMITO_WEB_BUILD:-build-web}
    build_web "$build"
    make_web_zip "$build/site" "$out"
    exit 0
fi

out=$(realpath -m "${1:-.}")
build=${NORUMITO_PACKAGE_BUILD:-build-package}

ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_PACKAGE_PACKAGES[@]}"

# Debian's hardening flags, all of them, as a Debian build would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    build_tree "$build" package

rm -f "$build"/norumito_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$out"
deb=$(cd "$build" && ls norumito_*.deb)
cp "$build/$deb" "$out/$deb"
# The package names the libraries of the release it was built on: say which,
# so that it goes to classroom machines of that release.
release=$(. /etc/os-release && echo "${PRETTY_NAME:-$ID $VERSION_ID}")
echo "Built for $release: install it on classroom machines of the same release." >&2
echo "$out/$deb"
