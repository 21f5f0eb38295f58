/*
 * Decides which folders the browser takes: SelectionFolder reads a path out of a selection message
 * and has AsFolder check and trim it, while WhyNoAnswer words the refusal of a folder the person
 * picked.
 */
#include "shell/folder_selection.h"

#include <algorithm>

#include "paths/shellpath.h"
#include "shell/itemidlist.h"

namespace pelko::shell {

bool AsFolder(const std::u16string& path, std::u16string& folder) {
  // MAX_PATH (260) includes the terminator, so 259 units is the longest path the buffer below
  // holds; the check has to precede the copy.
  if (path.empty() || path.size() >= MAX_PATH || !PathIsDirectoryW(path.c_str())) return false;
  WCHAR buffer[MAX_PATH];
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = 0;
  PathRemoveBackslashW(buffer);
  folder = buffer;
  return true;
}

std::u16string WhyNoAnswer(const std::u16string& folder) {
  if (!PathIsDirectoryW(folder.c_str())) {
    // A name that is not UTF-8 is listed with U+FFFD in its place, which names nothing here.
    if (folder.find(u'\uFFFD') != std::u16string::npos)
      return u"フォルダー名に読み取れない文字が含まれているため、このフォルダーは選択できません。";
    return u"このフォルダーは見つかりません。";
  }
  if (folder.size() >= MAX_PATH)
    return u"パスが長すぎるため、このフォルダーは選択できません。パスが 259 文字以内のフォルダーを選択してください。";
  return u"";
}

bool SelectionFolder(WPARAM wParam, LPARAM lParam, std::u16string& folder) {
  std::u16string path;
  if (wParam) {
    // A null path stays empty, and AsFolder refuses it.
    if (lParam != 0) path = reinterpret_cast<LPCWSTR>(lParam);
  } else if (!PelkoPathOfIDList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path)) {
    return false;
  }
  return AsFolder(path, folder);
}

}  // namespace pelko::shell
