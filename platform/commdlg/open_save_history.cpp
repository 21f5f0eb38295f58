/*
 * Keeps lists of recently opened paths in the registry, under the current user. An opened path
 * goes into the list for all files and, when its name has an extension, into the list for that
 * extension. Each update reads the order string, settles on a letter, then writes the path
 * followed by the new order.
 */
#include "commdlg/open_save_history.h"

#include <algorithm>

#include "registry/registry.h"

namespace pelko::commdlg {

namespace {

constexpr const char16_t* kHistoryKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\";
// One entry for each letter from a to z, since a value's name is a single letter.
constexpr size_t kMaxEntries = 26;

std::u16string ReadString(HKEY key, const char16_t* name) {
  WCHAR buffer[1024] = {};
  DWORD size = sizeof buffer - sizeof(WCHAR);
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, (BYTE*)buffer, &size) != ERROR_SUCCESS || type != REG_SZ) return u"";
  return buffer;
}

void WriteString(HKEY key, const char16_t* name, const std::u16string& value) {
  RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)((value.size() + 1) * sizeof(WCHAR)));
}

// Puts the path first in one list: its letter when it is there already, else
// a free letter, else the oldest one's.
void Remember(const std::u16string& list, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(kHistoryKey) + list).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  std::u16string order = ReadString(key, u"MRUList");
  char16_t letter = 0;
  for (char16_t c : order) {
    const char16_t name[2] = {c, 0};
    if (ReadString(key, name) == path) letter = c;
  }
  for (char16_t c = u'a'; letter == 0 && c < u'a' + kMaxEntries; ++c)
    if (order.find(c) == std::u16string::npos) letter = c;
  // Getting here means all 26 letters occur in the order, so it is not empty and its last letter
  // is the oldest entry.
  if (letter == 0) letter = order.back();
  order.erase(std::remove(order.begin(), order.end(), letter), order.end());
  order.insert(order.begin(), letter);
  const char16_t name[2] = {letter, 0};
  WriteString(key, name, path);
  WriteString(key, u"MRUList", order);
  RegCloseKey(key);
}

}  // namespace

void RememberOpenedFile(const std::u16string& windowsPath) {
  Remember(u"*", windowsPath);
  const size_t slash = windowsPath.find_last_of(u'\\');
  const size_t dot = windowsPath.find_last_of(u'.');
  // The dot must follow the last backslash and have text after it: "C:\a.b\file" and "file." go
  // into the "*" list alone.
  if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) && dot + 1 < windowsPath.size())
    Remember(windowsPath.substr(dot + 1), windowsPath);
}

}  // namespace pelko::commdlg
