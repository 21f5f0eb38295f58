// Graph events that the splitter raises, and the layout of EC_EPG_EVENT's data.
#pragma once

#include "base/wintypes.h"

#define EC_EPG_EVENT 0x8183
#define EC_BROADCAST_TIME 0x8207

// EpgEventData: one EIT short event, little-endian, in a BSTR whose byte
// length is the total size.
namespace EpgEventData {
const int kSize = 0;
const int kYear = 2;
const int kMonth = 4;
const int kDay = 5;
const int kHour = 6;
const int kMinute = 7;
const int kSecond = 8;
const int kDurationHours = 9;
const int kDurationMinutes = 10;
const int kDurationSeconds = 11;
const int kLanguage = 12;
const int kNameLength = 16;
const int kTextLength = 18;
const int kName = 20;
const int kFixedBytes = 22;  // total size = name + text + 22
}  // namespace EpgEventData
