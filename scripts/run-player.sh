#!/usr/bin/env bash
# Runs the player from the program folder on the simulated tuner.
set -euo pipefail
BUILD_DIR=${1:-build}
shift || true
BIN="$BUILD_DIR/bin"
export PELKO_PROGRAM_DIR="$(cd "$BIN" && pwd)"

# The player's windows are not built yet: until they are, show what runs
# today, the simulated tuner and the broadcast it carries.
if ! "$BIN/Pelko" "$@"; then
  echo
  echo "Simulated tuner: $("$BIN/PelkoTunerControl" status)"
  echo "Sample broadcast (${PELKO_TUNER_DIR:-$BUILD_DIR/broadcast}):"
  grep -E '^\[UHF|^station=|^frequency_khz=' "${PELKO_TUNER_DIR:-$BUILD_DIR/broadcast}/channels.ini" | paste - - - | sed 's/^/  /'
fi
