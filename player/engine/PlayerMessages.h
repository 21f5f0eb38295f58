// Private window messages between the playback engine and the main window,
// in one place for the main window: the engine's own, and the snapshot
// message the video decoder posts (defined with the decoder).
#pragma once

#include <windows.h>

#include "DecoderEvents.h"

// Posted by the filter graph for every event it queues; lParam is the
// posting player's own IMediaEventEx, so a stale graph can be told apart.
#define WM_GRAPH_NOTIFY (WM_USER + 2)
// Posted by the video window's surface after showing a caption; wParam is
// its display time in milliseconds (0: none given).
#define WM_CAPTION_TIMEOUT (WM_USER + 6100)
