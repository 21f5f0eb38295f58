// Umbrella header of the common controls area.
#pragma once

#include "commctrl/common_controls.h"
#include "commctrl/header.h"
#include "commctrl/imagelist.h"
#include "commctrl/listview.h"
#include "commctrl/progress.h"
#include "commctrl/propsheet.h"
#include "commctrl/trackbar.h"
#include "commctrl/updown.h"
#include "commctrl/tabcontrol.h"
#include "commctrl/tooltips.h"
#include "commctrl/toolbar.h"
