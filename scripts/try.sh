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
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ "$program" = lumestart ]; then
  exec build/bin/lumestart
fi
if [ "$program" = lumetra ]; then
  # The configurator talks to a wireless transmitter at 115200 baud.
  build/bin/unitsim --com 1 --unit transmitter &
else
  build/bin/unitsim --com 1 --edition "$([[ $program == zelk* ]] && echo "${program#zelk}" || echo fosk)" &
fi
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
sleep 1
case "$program" in
  zelkfosk) build/bin/zelkfosk ;;
  zelkkelt) build/bin/zelkkelt ;;
  zelkmarn) build/bin/zelkmarn ;;
  zelksibo) build/bin/zelksibo ;;
  lumetra)  build/bin/lumetra ;;
  devlink)  build/bin/devlink --com 1 ;;
  *) echo "unknown program: $program" >&2; exit 2 ;;
esac
