/*
 * Works on file paths and on the registry's list of recently opened files. The folder functions
 * extend or create paths, and the sort takes a list apart and refills it by file name. The history
 * function removes the newest entry from the list of all types first, because that entry's
 * extension names the second list to shorten.
 */
#include "Paths.h"

#include <algorithm>
#include <vector>

#include "PathParts.h"

CString GetFileNameOfPath(const WCHAR* path) {
  if (path == nullptr) return CString();
  const WCHAR* slash = wcsrchr(path, u'\\');
  return CString(slash != nullptr ? slash + 1 : path);
}

CString GetLongPath(const WCHAR* path) {
  if (path == nullptr) return CString();
  // The first call returns the room needed with the terminator, the second the length without it.
  // Hence length < size means success; a path that got longer in between gives an empty result.
  const DWORD size = GetLongPathNameW(path, nullptr, 0);
  if (size == 0) return CString();
  CString longPath;
  const DWORD length = GetLongPathNameW(path, longPath.GetBuffer((int)size), size);
  longPath.ReleaseBuffer(length < size ? (int)length : 0);
  return longPath;
}

void CreateDirectoryPath(CString path) {
  if (PathFileExistsW(path)) return;
  // The added backslash lets the loop reach the last folder too: "C:\a\b" tries "C:\", "C:\a\" and
  // "C:\a\b\" in turn. Parents must come first, and the call for one that exists just fails.
  path += u'\\';
  for (int end = path.Find(u'\\'); end >= 0; end = path.Find(u'\\', end + 1)) {
    CreateDirectoryW(path.Left(end + 1), nullptr);
  }
}

CString GetDataFolder() {
  WCHAR documents[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_DEFAULT, documents))) return u"c:\\";
  CString folder;
  const size_t length = wcslen(documents);
  folder.Format(length > 0 && documents[length - 1] == u'\\' ? u"%sPelko\\" : u"%s\\Pelko\\", documents);
  CreateDirectoryPath(folder);
  return folder;
}

int CompareFileNameAsc(const void* a, const void* b) {
  return _wcsicmp(GetFileNameOfPath(*static_cast<const CString*>(a)), GetFileNameOfPath(*static_cast<const CString*>(b)));
}

int CompareFileNameDesc(const void* a, const void* b) { return CompareFileNameAsc(b, a); }

void SortPathList(CStringList* list, BOOL descending) {
  if (list == nullptr || list->GetCount() < 2) return;
  // Paths of any length are kept whole.
  std::vector<CString> paths;
  for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) paths.push_back(list->GetNext(pos));
  // Emptying the list ends the validity of any POSITION a caller still holds.
  list->RemoveAll();
  auto compare = descending ? CompareFileNameDesc : CompareFileNameAsc;
  // Descending order swaps the arguments instead of reversing the result, so paths with equal file
  // names keep their list order both ways.
  std::stable_sort(paths.begin(), paths.end(),
                   [compare](const CString& a, const CString& b) { return compare(&a, &b) < 0; });
  for (const CString& path : paths) list->AddTail(path);
}

namespace {

constexpr const WCHAR* kOpenSaveHistory = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\";

CString ReadText(HKEY key, const WCHAR* name) {
  WCHAR text[129] = {};
  // The limit is 128 characters of an array of 129. A longer value makes the query fail and reads
  // as empty.
  DWORD size = 256;  // bytes; one unit stays free for the terminator
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, (LPBYTE)text, &size) != ERROR_SUCCESS || type != REG_SZ) {
    return CString();
  }
  return CString(text);
}

// Drops the first letter of the key's "MRUList"; returns the dropped letter, 0 when the list is empty.
WCHAR DropNewestLetter(HKEY key) {
  const CString order = ReadText(key, u"MRUList");
  if (order.IsEmpty()) return 0;
  // The letters stand newest first: "cab" is stored back as "ab" and 'c' is returned, which is
  // also the name of the value holding the path.
  const CString rest = order.Mid(1);
  RegSetValueExW(key, u"MRUList", 0, REG_SZ, (const BYTE*)(LPCWSTR)rest, (DWORD)((rest.GetLength() + 1) * sizeof(WCHAR)));
  return order[0];
}

}  // namespace

void RemoveNewestOpenSaveMRU() {
  HKEY all = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, CString(kOpenSaveHistory) + u"*", 0, KEY_READ | KEY_WRITE, &all) != ERROR_SUCCESS) {
    return;
  }
  const WCHAR letter = DropNewestLetter(all);
  if (letter == 0) {
    RegCloseKey(all);
    return;
  }
  const WCHAR name[2] = {letter, 0};
  const CString newest = ReadText(all, name);
  if (newest.IsEmpty()) {
    RegCloseKey(all);
    return;
  }
  CString extension = GetFileExtOfPath(newest);
  // The keys by type are named without the dot, so ".mp3" becomes "mp3".
  if (!extension.IsEmpty()) extension = extension.Mid(1);
  RegDeleteValueW(all, name);
  RegCloseKey(all);

  HKEY ofType = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, CString(kOpenSaveHistory) + extension, 0, KEY_READ | KEY_WRITE, &ofType) !=
      ERROR_SUCCESS) {
    return;
  }
  // The entry removed here is the newest by this key's own order; its path is not compared with
  // the one removed above.
  const WCHAR typeLetter = DropNewestLetter(ofType);
  if (typeLetter != 0) {
    const WCHAR typeName[2] = {typeLetter, 0};
    RegDeleteValueW(ofType, typeName);
  }
  RegCloseKey(ofType);
}
