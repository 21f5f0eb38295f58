/*
 * Builds snapshot paths and looks for a free number by trying to open one candidate file after
 * another.
 */
#include "CaptureNumbering.h"

#include <cstdio>

CString CaptureFolderFor(const CString& captureFolder, const CString& safeTitle) {
  CString folder = captureFolder;
  folder.TrimRight(u'\\');
  return folder + u"\\" + safeTitle;
}

CString CaptureFilePath(const CString& folder, const CString& safeTitle, int number) {
  CString path;
  // Number 7 gives _007 and 1000 gives _1000, so numbering carries on past three digits.
  path.Format(u"%s\\%s_%03d.%s", (const WCHAR*)folder, (const WCHAR*)safeTitle, number, u"bmp");
  return path;
}

int FreeCaptureNumber(const CString& folder, const CString& safeTitle, int from) {
  for (int number = from;; ++number) {
    FILE* existing = _wfopen(CaptureFilePath(folder, safeTitle, number), u"rb");
    if (existing == nullptr) return number;
    fclose(existing);
  }
}
