// The open-file dialog as a window of the layer, for a display a person
// sees: the folder tree, the folder's files under the chosen filter, the
// name field and the filter box.
#pragma once

#include "commdlg/open_file_name.h"

// Runs the window modally over the record's owner and answers what was chosen.
PELKO_API PelkoOpenFileAnswer PelkoRunOpenFileDialog(const PelkoOpenFileRecord& record);

// The control ids of the window, for tests that drive it.
#define PELKO_OFD_PLACE 1001
#define PELKO_OFD_FOLDERS 1002
#define PELKO_OFD_FILES 1003
#define PELKO_OFD_NAME 1004
#define PELKO_OFD_TYPE 1005
