// The template collections of MFC: CArray, CList and CMap.
#pragma once

#include "mfc/array.h"
#include "mfc/list.h"
#include "mfc/map.h"
