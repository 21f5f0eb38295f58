// The common dialogs: include this where the system's code would include <commdlg.h>.
#pragma once

#include <windows.h>

#include "commdlg/commdlg.h"
