// MFC with windows: afx.h, the window classes, message maps, threads and the application.
#pragma once

#include "afx.h"
#include "mfc/msgmap.h"
#include "mfc/winapp.h"
#include "mfc/winthread.h"
#include "mfc/wnd.h"
#include "mfc/dc.h"
#include "mfc/menu.h"
