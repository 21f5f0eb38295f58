// Umbrella header of the ddraw area.
#pragma once

#include "base/base.h"
#include "ddraw/ddtypes.h"
#include "ddraw/directdraw.h"
