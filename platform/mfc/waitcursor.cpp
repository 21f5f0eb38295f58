/*
 * Shows the system wait cursor while an object lives, then puts back the cursor that was there
 * before.
 */
#include "mfc/waitcursor.h"

#include "resources/icons.h"
#include "user/input.h"

#include "resources/resapi.h"

namespace {
HCURSOR WaitCursor() { return LoadCursorW(nullptr, IDC_WAIT); }
}  // namespace

CWaitCursor::CWaitCursor() : m_hOldCursor(SetCursor(WaitCursor())) {}
CWaitCursor::~CWaitCursor() { SetCursor(m_hOldCursor); }
void CWaitCursor::Restore() { SetCursor(WaitCursor()); }
