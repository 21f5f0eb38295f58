/*
 * Small Win32 helpers for paths and file versions that keep no state and accept null, answering it
 * with false, an empty string or 0.
 */
#include "FileServices.h"

#include <vector>

bool fileExists(const WCHAR* path) { return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

CString folderOfPath(const WCHAR* path) {
  CString p(path ? path : u"");
  const int slash = p.ReverseFind(u'\\');
  // The backslash is kept: `C:\a\b.ax` gives `C:\a\`, and a bare `b.ax` gives an empty string.
  return slash < 0 ? CString() : p.Left(slash + 1);
}

uint64_t fileVersion(const WCHAR* fileName) {
  DWORD handle = 0;
  const DWORD size = fileName ? GetFileVersionInfoSizeW(fileName, &handle) : 0;
  if (size == 0) return 0;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(fileName, handle, size, block.data())) return 0;
  LPVOID fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), u"\\", &fixed, &length) || !fixed || length < sizeof(VS_FIXEDFILEINFO)) return 0;
  const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  return (uint64_t(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
}
