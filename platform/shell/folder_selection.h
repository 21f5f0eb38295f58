// How the folder browser reads the folder it is asked to select
// (layer-internal): the same on its stand-in and on its window.
#pragma once

#include <string>

#include "base/wintypes.h"

namespace pelko::shell {

// An existing folder's path without a trailing backslash, except for a root ("C:\").
bool AsFolder(const std::u16string& path, std::u16string& folder);
// Why the browser cannot answer a folder the person chose, empty when it
// can: its answer must name an existing folder by a Windows path that
// SHGetPathFromIDList returns within MAX_PATH.
std::u16string WhyNoAnswer(const std::u16string& folder);
// The folder of BFFM_SETSELECTIONW: a path with wParam TRUE, an item list without.
bool SelectionFolder(WPARAM wParam, LPARAM lParam, std::u16string& folder);

}  // namespace pelko::shell
