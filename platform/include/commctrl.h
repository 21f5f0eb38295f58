// The common controls: include this where the system's code would include <commctrl.h>.
#pragma once

#include <windows.h>

#include "commctrl/commctrl.h"
