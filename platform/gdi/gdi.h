// Umbrella header of the gdi area.
#pragma once

#include "base/base.h"
