// Who may talk to this process's message socket: peers of the same user only.
#pragma once

#include "base/wintypes.h"

// Whether the process at the other end of a connected Unix socket runs as
// the same user as this one (SO_PEERCRED). False when it cannot be told.
PELKO_API bool PelkoSocketPeerIsSameUser(int socketFd);
