// Folders that hold a user's own state (the registry, the temp folder) are
// trusted only when no one else can have put files there.
#pragma once

#include <sys/types.h>

#include <string>

#include "base/wintypes.h"

// Why the folder cannot be trusted, or an empty string when it can: it must
// be a folder (not a link to one) owned by this user, with none of the
// forbidden permission bits (e.g. 022: writable by others, 077: open to
// anyone else), in a folder others cannot write (unless it is sticky, as
// /tmp is). The bits of a group that holds this user alone grant no one else. With make, a missing folder is made first, its missing parents
// too, all 0700.
PELKO_API std::string PelkoPrivateFolderProblem(const std::string& path, mode_t forbidden, bool make);
