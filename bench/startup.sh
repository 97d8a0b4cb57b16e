#!/usr/bin/env bash
# Start-up to the mapped main window, with empty pads and with 999-page pads, against two yardsticks: a minimal Qt
# Widgets program showing an empty 841 x 515 window, and the program's own windows built and shown without reading
# any pad (startup_form). Runs in a private Xvfb; each case runs ROUNDS times, interleaved, and the medians and
# their ratios are printed, with the peak memory of the start-up with 999-page pads.
# Usage: bench/startup.sh [BUILD_DIR] (default build-test); ROUNDS=21 by default.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-test}")
rounds=${ROUNDS:-21}
probe=$build/bench/startup_probe
minimal=$build/bench/startup_minimal
form=$build/bench/startup_form

# Pads on a memory file system where there is one: the runs measure the program, not the disk.
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/otp-startup.XXXXXX")
# Xvfb picks a free display itself and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do
    grep -qx '[0-9][0-9]*' "$work/display" && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
if ! grep -qx '[0-9][0-9]*' "$work/display"; then
    if kill -0 "$xvfb" 2>/dev/null; then
        echo "startup.sh: Xvfb did not take connections within 20 seconds" >&2
    else
        echo "startup.sh: Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
    fi
    exit 1
fi
export DISPLAY=:$(cat "$work/display")
export XDG_RUNTIME_DIR=$work/run && mkdir -m 700 "$XDG_RUNTIME_DIR"
if ! "$probe" --ready; then
    echo "startup.sh: Xvfb on $DISPLAY takes no connections" >&2
    exit 1
fi

folder() { # folder pages
    mkdir -p "$1/OTP" && cp -r "$build/program/Help" "$build/program/System" "$1/"
    cp "$build/program/otp-encryption" "$1/" && cp "$build/program/OTP/otp.exe" "$1/OTP/"
    if [ "$2" -eq 0 ]; then
        : >"$1/OTP/sotpfile.txt" && : >"$1/OTP/rotpfile.txt"
    else
        "$probe" --pad "$1/OTP/sotpfile.txt" 1 "$2" && "$probe" --pad "$1/OTP/rotpfile.txt" 101 "$2"
    fi
}
folder "$work/empty" 0
folder "$work/full" 999
# The yardsticks run from the same file system as the program.
cp "$minimal" "$form" "$work/" && minimal=$work/startup_minimal && form=$work/startup_form

: >"$work/minimal.txt" && : >"$work/form.txt" && : >"$work/empty.txt" && : >"$work/full.txt"
for _ in $(seq "$rounds"); do
    "$probe" Minimal "$minimal" >>"$work/minimal.txt"
    "$probe" "OTP Encryption" "$form" >>"$work/form.txt"
    "$probe" "OTP Encryption" "$work/empty/otp-encryption" >>"$work/empty.txt"
    "$probe" "OTP Encryption" "$work/full/otp-encryption" >>"$work/full.txt"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m=$(cut -d' ' -f1 "$work/minimal.txt" | median)
w=$(cut -d' ' -f1 "$work/form.txt" | median)
e=$(cut -d' ' -f1 "$work/empty.txt" | median)
f=$(cut -d' ' -f1 "$work/full.txt" | median)
peak=$(cut -d' ' -f2 "$work/full.txt" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "rounds: $rounds (medians, microseconds from exec to the mapped window)"
echo "minimal window:           $m"
echo "windows, no pads read:    $w  ratio to minimal $(ratio "$w" "$m")"
echo "program, empty pads:      $e  ratio to minimal $(ratio "$e" "$m"), to windows $(ratio "$e" "$w")"
echo "program, 999-page pads:   $f  ratio to minimal $(ratio "$f" "$m"), to windows $(ratio "$f" "$w")"
echo "peak memory, 999-page pads: $peak KiB"
