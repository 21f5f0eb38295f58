// Umbrella header of the DirectShow interfaces (no base classes).
#pragma once

#include "com/com.h"
#include "dshow/mediatype.h"
#include "dshow/formats.h"
#include "dshow/uuids.h"
#include "dshow/vfwmsgs.h"
#include "dshow/evcode.h"
#include "dshow/strmif.h"
#include "dshow/control.h"
#include "dshow/mixerpinconfig.h"
#include "dshow/eventposter.h"
