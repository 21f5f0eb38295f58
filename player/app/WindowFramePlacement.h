// Where the main window comes back from its saved frame, and the frame it
// saves so that it comes back glued to the work-area edges it touched.
#pragma once

#include <windows.h>

#include <vector>

// The window of size at the saved (left, top): -1 or a value beyond the
// virtual screen counts as unknown; with both unknown, or when the window
// would meet no monitor's work area, it is centred in the primary work area.
RECT RestoredWindowRect(long long left, long long top, SIZE size, SIZE virtualScreen,
                        const std::vector<RECT>& workAreas);

// The normal rectangle adjusted for saving: an edge touching the work area
// stays on it and the opposite edge goes defaultSize away.
RECT GluedFrameRect(const RECT& rect, const RECT& workArea, SIZE defaultSize);

// The work areas of the display's monitors, the primary's first.
std::vector<RECT> MonitorWorkAreas();
