// The DirectShow base classes: include this where the system's code would
// include <streams.h>. Filter server modules also link `strmbase`.
#pragma once

#include "dshow.h"
#include "com/combase.h"
#include "dshow/amalloc.h"
#include "dshow/amfilter.h"
#include "dshow/asyncio.h"
#include "dshow/asyncrdr.h"
#include "dshow/dllsetup.h"
#include "dshow/mtype.h"
#include "dshow/persist.h"
#include "dshow/posthru.h"
#include "dshow/reftime.h"
#include "dshow/transfrm.h"
#include "dshow/vtrans.h"
#include "dshow/wxutil.h"
