// Umbrella header of the registry area.
#pragma once

#include "base/base.h"
