#!/usr/bin/env bash
# Runs the player from the program folder on the simulated tuner.
#   PELKO_DISPLAY=headless  runs it without windows (Ctrl+C closes it and saves)
#   PELKO_EMPTY_PROFILE=1   leaves a new profile empty: the player then asks for a channel scan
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

echo "Simulated tuner: $("$BIN/PelkoTunerControl" status) (PelkoTunerControl unplug|plug in $BIN)"

# A profile without player settings gets the sample broadcast's region and
# "play at start": the player opens on its first station.
if [ -z "${PELKO_EMPTY_PROFILE:-}" ]; then
  CHANNELS="${PELKO_TUNER_DIR:-$BUILD_DIR/broadcast}/channels.ini"
  REGION=$(sed -n 's/^region=\([0-9]*\).*/\1/p' "$CHANNELS" 2>/dev/null | head -n 1)
  if [ -n "$REGION" ] && [ -x "$BIN/PelkoSampleProfile" ]; then "$BIN/PelkoSampleProfile" "$REGION"; fi
fi
exec "$BIN/Pelko" "$@"
