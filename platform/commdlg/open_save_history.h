// The dialog history of opened files in the registry, as the system's own
// dialog keeps it: under HKCU "...\ComDlg32\OpenSaveMRU\" + "*" for every
// file and + the extension for each kind, values named by letters holding
// paths and "MRUList" naming them newest first.
#pragma once

#include <string>

namespace pelko::commdlg {

void RememberOpenedFile(const std::u16string& windowsPath);

}  // namespace pelko::commdlg
