// The Win32 layer: include this where the system's code would include <windows.h>.
#pragma once

#include "base/base.h"
#include "kernel/kernel.h"
#include "registry/registry.h"
#include "paths/paths.h"
#include "user/user.h"
#include "gdi/gdi.h"
#include "resources/resources.h"
#include "display/display.h"
#include "crt/privateprofile.h"
