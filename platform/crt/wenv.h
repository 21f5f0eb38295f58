// _wgetenv: the environment in UTF-16.
#pragma once

#include "base/wintypes.h"

// The value, or NULL when the variable is not set. The text handed out stays
// valid for the life of the process.
PELKO_API WCHAR* _wgetenv(const WCHAR* name);
