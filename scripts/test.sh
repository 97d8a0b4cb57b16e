#!/usr/bin/env bash
# Builds everything with warnings as errors and runs all tests (window tests offscreen; the transfer and the pad
# window's screen during creation in an Xvfb of their own). Run it as yourself: it calls sudo only to install
# missing packages. Arguments are added to the configuration (e.g. -DOTP_BUILD_BENCH=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/checks.sh
refuse_sudo scripts/test.sh
build=${OTP_TEST_BUILD:-build-test}
check_build_folder "$build"
bash scripts/deps.sh test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOTP_WERROR=ON -DOTP_BUILD_BENCH=ON "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
