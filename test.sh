#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole suite headless through ctest,
# with a sound server of its own for the real-sound test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${NORUMITO_PACKAGES[@]}" "${NORUMITO_TEST_PACKAGES[@]}"
build_tree build-test Debug -DBUILD_TESTING=ON -DNORUMITO_SANITIZE=ON -DNORUMITO_WERROR=ON

export QT_QPA_PLATFORM=offscreen
export NORUMITO_REQUIRE_SOUND=1
start_sound_server
cd build-test
ctest --output-on-failure --parallel "$(nproc)"
