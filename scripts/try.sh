#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs a program against the simulated
# recorder attached as COM1. Quit the program to stop the simulator too.
# Usage: scripts/try.sh [program]   (default: zelkfosk)
# lumetra runs against a simulated wireless transmitter instead.
# lumestart needs no recorder: it starts the set-up program at
# <root of the working directory's file system>/lumetra/setup.exe, or under
# $KORVO_DRIVE_ROOT when that is set.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-zelkfosk}
case "$program" in
  zelkfosk|zelkkelt|zelkmarn|zelksibo|lumetra|lumestart|devlink) ;;
  *) echo "unknown program: $program (one of zelkfosk zelkkelt zelkmarn zelksibo lumetra lumestart devlink)" >&2
     exit 2 ;;
esac
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ "$program" = lumestart ]; then
  exec build/bin/lumestart
fi
case "$program" in
  # The configurator talks to a wireless transmitter at 115200 baud.
  lumetra) unit=(--unit transmitter) ;;
  devlink) unit=(--edition fosk) ;;
  *) unit=(--edition "${program#zelk}") ;;
esac
simout=$(mktemp)
build/bin/unitsim --com 1 "${unit[@]}" > "$simout" &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$simout"' EXIT
# The simulator prints its COM number once the unit is attached.
for _ in $(seq 100); do
  grep -q '^com=' "$simout" && break
  kill -0 $sim 2>/dev/null || { echo "the simulated unit did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^com=' "$simout" || { echo "the simulated unit did not attach as COM1" >&2; exit 1; }
case "$program" in
  devlink) build/bin/devlink --com 1 ;;
  *) "build/bin/$program" ;;
esac
