#!/usr/bin/env bash
# Installs what is missing, builds, and starts ノルミト変換 in its working folder.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${NORUMITO_PACKAGES[@]}"
build_tree build run
prepare_workdir build/run

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. To run it on a virtual display: xvfb-run -a -s \"-screen 0 1280x800x24\" ./run.sh" >&2
    exit 1
fi
cd build/run
exec ../norumito
