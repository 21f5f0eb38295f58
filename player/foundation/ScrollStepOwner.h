// A window scrolled in whole steps, as the skinned vertical scroll bar sees
// it: how many steps there are and which one shows. The multi-line grid is
// one; it keeps the two numbers current.
#pragma once

#include <afxwin.h>

class CScrollStepOwner : public CWnd {
 public:
  int m_nScrollSteps = 0;
  int m_nScrollStep = 0;
};
