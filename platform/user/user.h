// Umbrella header of the user area.
#pragma once

#include "base/base.h"
