// Umbrella header of the paths area.
#pragma once

#include "base/base.h"
#include "paths/pathmap.h"
