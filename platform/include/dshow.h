// DirectShow interfaces, GUIDs and event codes: include this where the
// system's code would include <dshow.h>.
#pragma once

#include "objbase.h"
#include "dshow/dshow.h"
