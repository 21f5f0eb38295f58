// Umbrella header of the paths area.
#pragma once

#include "base/base.h"
#include "paths/knownfolders.h"
#include "paths/pathmap.h"
#include "paths/shellpath.h"
#include "paths/systemdir.h"
