#!/usr/bin/env bash
# Runs the player from the program folder on the simulated tuner.
set -euo pipefail
BUILD_DIR=${1:-build}
shift || true
BIN="$BUILD_DIR/bin"
export PELKO_PROGRAM_DIR="$(cd "$BIN" && pwd)"

# Without a display the player would run with no window to see.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${PELKO_DISPLAY:-}" != headless ]; then
  echo "Pelko: there is no display to show the player on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "  Start it from a desktop session, or on a virtual screen: xvfb-run ./pelko run" >&2
  echo "  (PELKO_DISPLAY=headless runs it without windows.)" >&2
  exit 1
fi

# The player's windows are not built yet: until they are, show what runs
# today, the simulated tuner and the broadcast it carries.
if ! "$BIN/Pelko" "$@"; then
  echo
  echo "Simulated tuner: $("$BIN/PelkoTunerControl" status)"
  echo "Sample broadcast (${PELKO_TUNER_DIR:-$BUILD_DIR/broadcast}):"
  grep -E '^\[UHF|^station=|^frequency_khz=' "${PELKO_TUNER_DIR:-$BUILD_DIR/broadcast}/channels.ini" | paste - - - | sed 's/^/  /'
fi
