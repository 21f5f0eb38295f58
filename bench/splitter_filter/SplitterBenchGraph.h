// The graph both splitter benches run: a source, the splitter and null sinks
// on "Video" and "Audio".
#pragma once

#include "streams.h"

// Runs `source` (a new filter the graph takes over) through the splitter: a
// stored stream until EC_COMPLETE or `patienceMs`, a live one for
// `liveSeconds` with its events drained on the way as the player would.
// False when the graph would not build or did not reach its end.
bool RunSplitterToNullSinks(IBaseFilter* source, bool live, int liveSeconds, DWORD patienceMs);
