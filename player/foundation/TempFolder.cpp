/*
 * Finds the temporary folder and makes uniquely named files in it, freeing the folder's path after
 * use.
 */
#include "TempFolder.h"

namespace {

WCHAR* CopyText(const WCHAR* text) {
  const size_t length = wcslen(text);
  WCHAR* copy = new WCHAR[length + 1];
  memcpy(copy, text, (length + 1) * sizeof(WCHAR));
  return copy;
}

}  // namespace

WCHAR* GetTempFolder(const WCHAR* fallback) {
  DWORD size = MAX_PATH;
  WCHAR* path = new WCHAR[size];
  DWORD length = GetTempPathW(size, path);
  // Too small a buffer makes GetTempPathW return the size it needs, so a result of 300 against
  // MAX_PATH (260) leads to a second call with 301.
  if (length >= size) {
    delete[] path;
    size = length + 1;
    path = new WCHAR[size];
    length = GetTempPathW(size, path);
  }
  if (length == 0 || length >= size) {
    delete[] path;
    return CopyText(u"c:\\");
  }
  if (fallback != nullptr && GetDriveTypeW(path) == DRIVE_CDROM) {
    delete[] path;
    return CopyText(fallback);
  }
  return path;
}

BOOL MakeTempFileName(WCHAR* out, const WCHAR* prefix, const WCHAR* fallback) {
  if (out == nullptr) return FALSE;
  WCHAR* folder = GetTempFolder(fallback);
  // With 0 as the number the system picks a free name and creates the file.
  const UINT unique = GetTempFileNameW(folder, prefix, 0, out);
  delete[] folder;
  return unique != 0;
}
