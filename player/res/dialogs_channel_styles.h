// Styles the channel window's templates use, beyond those of the other dialogs.
#pragma once

#include "dialogs_scan_styles.h"

#define WS_EX_ACCEPTFILES 0x00000010L
#define BS_OWNERDRAW 0xBL
#define SS_BLACKFRAME 0x7L
#define LVS_OWNERDRAWFIXED 0x0400L
#define LVS_OWNERDATA 0x1000L
#define LVS_NOCOLUMNHEADER 0x4000L
