#!/usr/bin/env bash
# What the Windows installer did: the program folder in the registry, the
# filter servers registered, the platform values the start-up check reads.
# PelkoInstall may run any number of times; it runs on every ./pelko run|test.
set -euo pipefail
BUILD_DIR=${1:-build}
BIN="$BUILD_DIR/bin"
if [ -x "$BIN/PelkoInstall" ]; then
  status=0
  "$BIN/PelkoInstall" "$(cd "$BIN" && pwd)" || status=$?
  case $status in
    0) ;;
    3) # The player registers the source filter again when it cannot create it.
       echo "install.sh: a filter server could not be registered (see above); continuing" >&2 ;;
    *) exit "$status" ;;
  esac
fi
