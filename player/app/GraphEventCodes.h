// The graph events the main window acts on that the graph manager does not
// define: the video decoder's, the tuner source filter's and the splitter's.
// Each is spelled as its sender spells it, so both headers may meet.
#pragma once

#include <dshow.h>

#define EC_SNAPSHOT_RESULT 0x8100
#define EC_VIDEO_SIZE 0x8110
#define EC_CAPTION_WAIT 0x8111
#define EC_EPG_EVENT 0x8183
#define EC_TUNER_SIGNAL_LOST (EC_USER + 0x202)
#define EC_TIMESHIFT_FULL (EC_USER + 0x203)
#define EC_TUNER_SIGNAL_LEVEL (EC_USER + 0x205)
#define EC_RECORDING_WRITE_FAILED (EC_USER + 0x204)
#define EC_TIMESHIFT_WRITE_FAILED (EC_USER + 0x208)
#define EC_DELIVERY_RESTART 0x8206
#define EC_BROADCAST_TIME 0x8207
#define EC_RESYNC_SEEK 0x8300
