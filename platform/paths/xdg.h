// The user's folders as the XDG base-directory and user-dirs conventions name
// them. Each is read from the environment at every call, so that a process
// (or a test) that changes the variables sees the new folders.
#pragma once

#include <string>

#include "base/wintypes.h"

// $HOME, else the password database's home folder.
PELKO_API std::string PelkoHomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
PELKO_API std::string PelkoXdgConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
PELKO_API std::string PelkoXdgDataHome();
// $XDG_DOCUMENTS_DIR; else XDG_DOCUMENTS_DIR in $XDG_CONFIG_HOME/user-dirs.dirs;
// else ~/Documents. No program is run to find it.
PELKO_API std::string PelkoXdgDocumentsFolder();
// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
PELKO_API std::string PelkoXdgCacheHome();
