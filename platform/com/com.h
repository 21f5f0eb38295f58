// Umbrella header of the COM area.
#pragma once

#include "base/base.h"
#include "com/unknwn.h"
#include "com/oleauto.h"
#include "com/objidl.h"
#include "com/comapi.h"
