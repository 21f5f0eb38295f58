#!/usr/bin/env bash
# Runs the player from the program folder on the simulated tuner.
set -euo pipefail
BUILD_DIR=${1:-build}
shift || true
exec "$BUILD_DIR/bin/Pelko" "$@"
