// What the video decoder filter tells the player: its graph events and the
// message of a saved snapshot. Spelled as the main window spells them, so
// both headers may meet.
#pragma once

#include <windows.h>

#include "dshow/evcode.h"

// param1 = (snapshot mode << 16) | 1 saved or 0 failed; param2 = the failure status.
#define EC_SNAPSHOT_RESULT 0x8100
// param1 = (width << 16) | height of the input; param2 = (aspect x << 16) | aspect y.
#define EC_VIDEO_SIZE 0x8110
// param1 = 0; param2 = the caption statement's display time in ms.
#define EC_CAPTION_WAIT 0x8111

// Posted to the main window (class "Pelko_1Seg") when a snapshot file is written.
#define WM_SNAPSHOT_SAVED (WM_USER + 3471)
