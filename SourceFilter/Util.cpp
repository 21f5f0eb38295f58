/*
 * Trims text in place, formats an error report, and creates folder paths. Folder creation tries
 * the full path first and climbs to the parent only when that fails, so the levels are made top
 * down as the recursion returns. The public entry turns a failed allocation into an error code.
 */
#include "Util.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// "  ab " shrinks to length 4, start becomes 2, and 2 is returned; all spaces leave an empty
// string.
int TrimSpaces(char* text) {
  if (text == nullptr) return 0;
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  size_t start = 0;
  while (start < length && text[start] == ' ') ++start;
  std::memmove(text, text + start, length - start);
  text[length - start] = '\0';
  return int(length - start);
}

int ReportLastError(const char* sourceFile, int line) {
  char report[1280];
  std::snprintf(report, sizeof report, "Pelko source filter error\nFile: %s\nLine: %d\nError: %lu",
                sourceFile != nullptr ? sourceFile : "", line, static_cast<unsigned long>(GetLastError()));
  return -1;
}

namespace {

DWORD CreateFolderLevels(const char* path) {
  const std::string folder(path);
  if (folder.size() <= 3 && folder.size() >= 2 && folder[1] == ':') return 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return 0;
  }
  if (CreateDirectoryA(path, nullptr)) return 0;
  const size_t cut = folder.find_last_of('\\');
  if (cut == std::string::npos) return 2;
  // For C:\a\b with both missing, this call makes C:\a, after which the retry can make b.
  const DWORD parent = CreateFolderLevels(folder.substr(0, cut).c_str());
  if (parent != 0) return parent;
  if (CreateDirectoryA(path, nullptr)) return 0;
  return GetLastError();
}

}  // namespace

DWORD CreateFolderPath(const char* path) {
  if (path == nullptr) return ERROR_INVALID_PARAMETER;
  try {
    return CreateFolderLevels(path);
  } catch (const std::bad_alloc&) {
    ReportLastError("SourceFilter\\util", 112);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}
