#!/usr/bin/env bash
# Builds the program and starts it from its program folder (build/program). Run it as yourself: it calls sudo only
# to install missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/checks.sh
refuse_sudo scripts/run.sh
check_build_folder build
bash scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DOTP_BUILD_TESTS=OFF
cmake --build build
exec build/program/otp-encryption
