// Umbrella header of the kernel area.
#pragma once

#include "base/base.h"
