// Error codes the window functions report.
#pragma once

#include "base/errors.h"

#ifndef ERROR_MESSAGE_SYNC_ONLY
// The guards let a definition from an earlier header, such as base/errors.h, stand.
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#endif
#ifndef ERROR_TIMER_NOT_FOUND
// KillTimer reports this when no timer matches both window and id.
#define ERROR_TIMER_NOT_FOUND 1402L
#endif
#ifndef ERROR_WINDOW_OF_OTHER_THREAD
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412L
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
