// Umbrella header of the resources area: resources compiled from .rc files
// into the programs, found by module, type and name.
#pragma once

#include "base/base.h"
#include "resources/accelerators.h"
#include "resources/icons.h"
#include "resources/loadimage.h"
#include "resources/menus.h"
#include "resources/menutemplate.h"
#include "resources/resapi.h"
