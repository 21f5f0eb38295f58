// DirectDraw 7: include this where the system's code would include <ddraw.h>.
#pragma once

#include "ddraw/ddraw.h"
