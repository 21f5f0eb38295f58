// The folder browser as a window of the layer, for a display a person sees:
// the caller's words over the folder tree, the ways up, to the drive's root
// and home, and with BIF_NEWDIALOGSTYLE a button that makes a new folder.
#pragma once

#include <string>

#include "shell/browsefolder.h"

// Runs the window modally over the caller's owner; the caller's callback
// hears BFFM_INITIALIZED with the window. True, with the folder, after OK.
PELKO_API bool PelkoRunBrowseFolderDialog(const BROWSEINFOW& info, std::u16string& chosen);

// The control ids of the window, for tests that drive it.
#define PELKO_BFF_TEXT 1101
#define PELKO_BFF_PLACE 1102
#define PELKO_BFF_FOLDERS 1103
#define PELKO_BFF_UP 1104
#define PELKO_BFF_ROOT 1105
#define PELKO_BFF_HOME 1106
#define PELKO_BFF_NEW_FOLDER 1107
