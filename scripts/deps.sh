#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, when any is missing:
#   deps.sh run    building and running the program (scripts/run.sh)
#   deps.sh test   that, and the tests and benchmarks (scripts/test.sh)
#   deps.sh ci     that, and the fuzzing compiler (.ci/run)
# `deps.sh --list PURPOSE` prints the purpose's packages; `deps.sh --dry-run PURPOSE` prints what it would install.
set -euo pipefail

# What the program's build finds (Qt 6 Widgets with its xcb platform plugin, X11 with XTest) and the fonts it maps.
run_packages=(
  cmake ninja-build g++
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev libxtst-dev
  fonts-dejavu-core fonts-liberation2
)
# GoogleTest, Google Benchmark, OpenSSL as the digest's reference, and an X server with a window manager of the
# tests' own.
test_packages=(libgtest-dev libbenchmark-dev libssl-dev xvfb xauth openbox)
# libFuzzer comes with clang.
ci_packages=(clang libclang-rt-14-dev)

usage() {
  echo "usage: deps.sh [--list | --dry-run] run|test|ci" >&2
  exit 2
}

mode=install
case "${1:-}" in
  --list | --dry-run) mode=${1#--}; shift ;;
esac
[ $# -eq 1 ] || usage
case "$1" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  ci) packages=("${run_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}") ;;
  *) usage ;;
esac

if [ "$mode" = list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  [ "$mode" = install ] || echo "nothing to install"
  exit 0
fi

if [ "$mode" = dry-run ]; then
  echo "would install: ${missing[*]}"
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "deps.sh: missing packages, and no sudo to install them with: as root, apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=sudo
  echo "deps.sh: installing ${missing[*]} (sudo asks for your password)"
fi
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
