#!/usr/bin/env bash
# Builds everything with warnings as errors and runs all tests (window tests offscreen; the transfer and the pad
# window's screen during creation in an Xvfb of their own).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${OTP_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOTP_WERROR=ON -DOTP_BUILD_BENCH=ON "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
