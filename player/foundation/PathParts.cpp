/*
 * Cuts paths into pieces through one helper struct and tells absolute paths and stream addresses
 * from relative ones.
 */
#include "PathParts.h"

namespace {

struct SplitPath {
  WCHAR drive[_MAX_DRIVE] = {};
  WCHAR dir[_MAX_DIR] = {};
  WCHAR fname[_MAX_FNAME] = {};
  WCHAR ext[_MAX_EXT] = {};
  explicit SplitPath(const WCHAR* path) {
    // The arrays start zeroed, so a null path yields empty pieces.
    if (path != nullptr) _wsplitpath(path, drive, dir, fname, ext);
  }
};

}  // namespace

CString GetFolderOfPath(const WCHAR* path) {
  SplitPath parts(path);
  CString folder(parts.drive);
  folder += parts.dir;
  return folder;
}

CString GetFileTitleOfPath(const WCHAR* path) { return CString(SplitPath(path).fname); }

CString GetFileExtOfPath(const WCHAR* path) { return CString(SplitPath(path).ext); }

int IsUrlOrAbsolutePath(const WCHAR* path) {
  if (path == nullptr) return 0;
  const CString text(path);
  const int slashes = text.Find(u"//");
  const CString scheme = slashes >= 0 ? text.Left(slashes) : CString();
  if (scheme.CompareNoCase(u"http:") == 0 || scheme.CompareNoCase(u"mms:") == 0 || scheme.CompareNoCase(u"mmst:") == 0) {
    return 1;
  }
  // A path from this system's root is absolute as a drive's is.
  if (path[0] == u'/') return 1;
  return (int)wcslen(SplitPath(path).drive);
}
