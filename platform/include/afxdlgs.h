// MFC's standard dialogs: include this where the system's code would include <afxdlgs.h>.
#pragma once

#include "afxwin.h"
#include "mfc/colordialog.h"
#include "mfc/propertysheet.h"
