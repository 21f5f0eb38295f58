// Telling whether a process is another instance of this very program, run by
// the same user: the proof a program needs before it ends a peer that stopped
// answering.
#pragma once

#include "base/wintypes.h"

// TRUE when the process handle names a running process of the calling user
// whose executable is the calling program's file (same device and inode).
// The check is made through the handle's pidfd, so a pid reused by another
// process in the meantime is not mistaken for the peer.
PELKO_API BOOL PelkoIsPeerInstance(HANDLE process);
