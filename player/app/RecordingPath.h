// Where a recording goes: rec_folder\station\station_YYYYMMDD_HH_MM_SS.ksv,
// the station made fit for a file name, and "_2", "_3" … before ".ksv" when
// the name is taken.
#pragma once

#include <afx.h>

#include <functional>

// The recording folder with its final backslash, the station's folder and
// the file's name for the local time `now`. `taken` answers whether a path is
// in use already.
struct RecordingPathParts {
  CString stationFolder;  // rec_folder\station
  CString path;
};
RecordingPathParts MakeRecordingPathParts(const CString& recordingFolder, const CString& station,
                                          const SYSTEMTIME& now, const std::function<bool(const CString&)>& taken);
