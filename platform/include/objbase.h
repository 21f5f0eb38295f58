// COM: include this where the system's code would include <objbase.h>.
#pragma once

#include "windows.h"
#include "com/com.h"
