// MFC with windows: afx.h, the window classes, message maps, threads and the application.
#pragma once

#include "afx.h"
#include "mfc/msgmap.h"
#include "mfc/winapp.h"
#include "mfc/commandlineinfo.h"
#include "mfc/winthread.h"
#include "mfc/wnd.h"
#include "mfc/framewnd.h"
#include "mfc/dc.h"
#include "mfc/menu.h"
#include "mfc/dataexchange.h"
#include "mfc/dialog.h"
#include "mfc/button.h"
#include "mfc/static.h"
#include "mfc/edit.h"
#include "mfc/combobox.h"
#include "mfc/waitcursor.h"
