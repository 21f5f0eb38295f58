#!/bin/sh
# Runs a test program with a runtime folder of its own, made fresh under /tmp
# and removed after it: one in the build tree can be too deep for the message
# sockets made in it, and then other processes cannot reach the player.
folder=$(mktemp -d /tmp/pelko-test-XXXXXX) || exit 1
XDG_RUNTIME_DIR=$folder "$@"
status=$?
rm -rf "$folder"
# A program ended by a signal ends its run the same way, so that CTest names it.
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
  kill -"$((status - 128))" $$
fi
exit "$status"
