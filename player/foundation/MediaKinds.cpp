/*
 * Sorts media paths by their extension and by what is on the disk; the kind test and the playable
 * test share one pattern matcher.
 */
#include "MediaKinds.h"

#include "PathParts.h"

BOOL MatchExtensionList(const WCHAR* list, const WCHAR* extension) {
  if (list == nullptr || extension == nullptr) return FALSE;
  CString pattern;
  for (const WCHAR* p = list; *p != 0; ++p) {
    // Without its star "*.ksv;" leaves ".ksv", so the extension has to come with its dot.
    if (*p == u'*') continue;
    if (*p == u';') {
      if (pattern.CompareNoCase(extension) == 0) return TRUE;
      pattern.Empty();
      continue;
    }
    pattern.AppendChar(*p);
  }
  return FALSE;  // a last pattern without its ';' is not compared
}

int GetMediaKind(const WCHAR* path) {
  if (path == nullptr) return kMediaOther;
  CString lower(path);
  lower.MakeLower();
  if (lower.Find(u"mms://") >= 0) return kMediaOther;
  const CString extension = GetFileExtOfPath(path);
  int kind = kMediaOther;
  if (MatchExtensionList(u"*.ksv;", extension)) {
    kind = kMediaRecording;
  } else if (MatchExtensionList(u"*.mp2;", extension)) {
    kind = kMediaMpegAudio;
  }
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  // The disk is asked last: an existing folder named "a.ksv" ends as kMediaFolder, and a path that
  // does not exist keeps the kind its extension gave.
  if (GetFileAttributesExW(path, GetFileExInfoStandard, &attributes) &&
      (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    kind = kMediaFolder;
  }
  return kind;
}

BOOL IsPlayableFile(CString path) { return MatchExtensionList(kMediaExtensionList, GetFileExtOfPath(path)); }
