// The text a recording file starts with: UTF-16LE after a byte-order mark,
// four lines (station, title, start, duration), written into the 400 bytes
// the source filter leaves free before the first packet.
#pragma once

#include <afx.h>

#include <vector>

inline constexpr size_t kRecordingHeaderBytes = 400;

// The header's bytes, never more than kRecordingHeaderBytes: when the names do
// not fit, the title is cut first, then the station, at whole characters.
// Line ends and other control characters in the names become blanks.
std::vector<BYTE> BuildRecordingHeader(const CString& station, const CString& title, const SYSTEMTIME& start,
                                       long long durationSeconds);
