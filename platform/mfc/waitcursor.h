// CWaitCursor: the hourglass while the object lives.
#pragma once

#include "base/wintypes.h"

class PELKO_API CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  // Puts the hourglass back after something changed the cursor.
  void Restore();

 private:
  HCURSOR m_hOldCursor;
};
