// A recording reservation from a programme grid row: its start text
// ("2026/12/15 23:30:00") and duration text ("01:00:00"). Rows whose times
// are unknown (the page writes "**:**:**") give none.
#pragma once

#include <afx.h>

#include "ChannelItem.h"

// The six fields of "%d/%d/%d %d:%d:%d"; false unless all six are read and
// stand for a date and time.
bool ParseStartTimeText(LPCWSTR text, SYSTEMTIME* start);
// Hours, minutes and seconds of "%d:%d:%d" as seconds; false unless all three are read.
bool ParseDurationText(LPCWSTR text, long long* seconds);
// A "Video" reservation from start to start + duration in local time
// (across midnight and daylight saving changes); false when a text does not parse.
bool ReservationFromRowTexts(LPCWSTR startText, LPCWSTR durationText, CChannelItem* item);
