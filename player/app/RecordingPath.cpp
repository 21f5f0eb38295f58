#include "RecordingPath.h"

#include "SafeFileName.h"

namespace {

// Past this many the name is given up on and the last one tried is used (its opening then fails).
constexpr int kMostNumberedNames = 999;

}  // namespace

RecordingPathParts MakeRecordingPathParts(const CString& recordingFolder, const CString& station,
                                          const SYSTEMTIME& now, const std::function<bool(const CString&)>& taken) {
  const CString safeStation = MakeFileNameSafe(station);
  RecordingPathParts parts;
  parts.stationFolder = recordingFolder;
  if (parts.stationFolder.Right(1) != u"\\") parts.stationFolder += u"\\";
  parts.stationFolder += safeStation;
  CString stem;
  stem.Format(u"%s\\%s_%04d%02d%02d_%02d_%02d_%02d", (const WCHAR*)parts.stationFolder, (const WCHAR*)safeStation,
              now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  parts.path = stem + u".ksv";
  for (int number = 2; number <= kMostNumberedNames && taken(parts.path); ++number)
    parts.path.Format(u"%s_%d.ksv", (const WCHAR*)stem, number);
  return parts;
}
