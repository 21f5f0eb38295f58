// Umbrella header of the common dialogs area.
#pragma once

#include "commdlg/choose_color.h"
#include "commdlg/dialog_errors.h"
#include "commdlg/open_file_name.h"
