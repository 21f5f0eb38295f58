#include "shell/folder_selection.h"

#include <algorithm>

#include "paths/shellpath.h"
#include "shell/itemidlist.h"

namespace pelko::shell {

bool AsFolder(const std::u16string& path, std::u16string& folder) {
  if (path.empty() || path.size() >= MAX_PATH || !PathIsDirectoryW(path.c_str())) return false;
  WCHAR buffer[MAX_PATH];
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = 0;
  PathRemoveBackslashW(buffer);
  folder = buffer;
  return true;
}

bool SelectionFolder(WPARAM wParam, LPARAM lParam, std::u16string& folder) {
  std::u16string path;
  if (wParam) {
    if (lParam != 0) path = reinterpret_cast<LPCWSTR>(lParam);
  } else if (!PelkoPathOfIDList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path)) {
    return false;
  }
  return AsFolder(path, folder);
}

}  // namespace pelko::shell
