// Small walks over filters and pins that the player's graph operations share.
#pragma once

#include <afx.h>
#include <dshow.h>

#include <vector>

#include "com/comptr.h"

// The filter's pins in enumeration order (none when it cannot list them).
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter);
PIN_DIRECTION DirectionOf(IPin* pin);
bool HasPeer(IPin* pin);
// The filter on the other side of a connected pin; empty when unconnected.
ComPtr<IBaseFilter> PeerFilter(IPin* pin);
// Whether one of the filter's output pins offers a video type.
bool OffersVideo(IBaseFilter* filter);
// The filter's name in its graph.
CString FilterName(IBaseFilter* filter);
