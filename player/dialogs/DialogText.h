// Texts of the player's string table, for the dialogs.
#pragma once

#include <afx.h>

CString LoadDialogString(UINT id);
