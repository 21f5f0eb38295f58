// MFC's common controls: include this where the system's code would include <afxcmn.h>.
#pragma once

#include <commctrl.h>

#include "afxwin.h"
#include "mfc/headerctrl.h"
#include "mfc/imagelist.h"
#include "mfc/listctrl.h"
#include "mfc/progressctrl.h"
#include "mfc/sliderctrl.h"
#include "mfc/spinbuttonctrl.h"
#include "mfc/tabctrl.h"
#include "mfc/toolbar.h"
#include "mfc/toolbarctrl.h"
#include "mfc/tooltipctrl.h"
