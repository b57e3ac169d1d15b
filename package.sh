#!/usr/bin/env bash
# Builds the Debian package norumito_<version>_<arch>.deb in this folder (or in
# the folder given as the first argument), for installing on classroom machines
# with: sudo apt-get install ./norumito_*.deb
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

out=$(realpath -m "${1:-.}")
build=${NORUMITO_PACKAGE_BUILD:-build-package}

ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_PACKAGE_PACKAGES[@]}"

# Debian's hardening flags, all of them, as a Debian build would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    build_tree "$build" Release -DBUILD_TESTING=OFF -DNORUMITO_SANITIZE=OFF -DNORUMITO_WERROR=OFF -DCMAKE_INSTALL_PREFIX=/usr

rm -f "$build"/norumito_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$out"
deb=$(cd "$build" && ls norumito_*.deb)
cp "$build/$deb" "$out/$deb"
echo "$out/$deb"
