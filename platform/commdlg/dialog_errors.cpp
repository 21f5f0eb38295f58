/*
 * Holds each thread's last dialog error, which the next call overwrites.
 */
#include "commdlg/dialog_errors.h"

namespace {
thread_local DWORD t_lastError = 0;
}

namespace pelko::commdlg {
void SetLastDialogError(DWORD error) { t_lastError = error; }
}  // namespace pelko::commdlg

extern "C" DWORD WINAPI CommDlgExtendedError(void) { return t_lastError; }
