/*
 * Turns a region code, a step count and a scan's end code into what a dialog can show, without
 * keeping any state.
 */
#include "ScanStatus.h"

#include "RegionTables.h"

namespace {
constexpr LPARAM kScanSucceeded = 0;
constexpr LPARAM kDeviceNotFound = 1000;
constexpr LPARAM kDeviceOpenFailed = 1001;
// The library's own code for a tuner that is absent or was lost.
constexpr LPARAM kDeviceCannotOpen = 1002;
}  // namespace

int RegionComboIndex(int regionCode) {
  for (int index = 0; index < kRegionListSize; ++index)
    if (RegionList[index].code == regionCode && regionCode != kRegionSeparator) return index;
  return 0;
}

int ScanPercent(int step, int steps) {
  if (steps <= 0 || step <= 0) return 0;
  // Multiplies before dividing, since step / steps would be 0 in whole numbers: step 17 of 51
  // gives 33.
  return step >= steps ? 100 : step * 100 / steps;
}

CString ScanCompletionStatus(LPARAM code) {
  CString text;
  switch (code) {
    case kScanSucceeded: text = u"チャンネル検索完了..."; break;
    case kDeviceNotFound: text = u"装置検索失敗."; break;
    case kDeviceOpenFailed:
    case kDeviceCannotOpen: text = u"装置 開ける失敗."; break;
    // Codes without a text of their own are shown in hexadecimal, so 5 appears as 0x00000005.
    default: text.Format(u"わからない間違い(0x%08x)", (unsigned)code); break;
  }
  return text;
}
