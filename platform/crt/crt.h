// Umbrella header of the crt area: the Windows C library's wide calls.
#pragma once

#include "base/base.h"
#include "crt/wenv.h"
#include "crt/wfiles.h"
#include "crt/wpath.h"
#include "crt/time64.h"
#include "crt/wstdio.h"
