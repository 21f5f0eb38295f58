// What the channel-scan dialog shows for the region it opens on, the
// progress of a step and the way a scan ended.
#pragma once

#include <afx.h>

// The region combo's entry of a stored region code; a separator or an
// unknown code falls back to entry 0, the scanned channels.
int RegionComboIndex(int regionCode);
// Step step of steps as a whole percentage; 0 when no step count is known.
int ScanPercent(int step, int steps);
// The status line of a completed scan: 0 is success, the rest are failures.
CString ScanCompletionStatus(LPARAM code);
