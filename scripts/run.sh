#!/usr/bin/env bash
# Builds the program and starts it from its program folder (build/program).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DOTP_BUILD_TESTS=OFF
cmake --build build
exec build/program/otp-encryption
