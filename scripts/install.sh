#!/usr/bin/env bash
# What the Windows installer did: the program folder in the registry, the
# filter servers registered, the platform values the start-up check reads.
set -euo pipefail
BUILD_DIR=${1:-build}
BIN="$BUILD_DIR/bin"
if [ -x "$BIN/PelkoInstall" ]; then
  "$BIN/PelkoInstall" "$(cd "$BIN" && pwd)"
fi
