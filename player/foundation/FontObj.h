// What the font list keeps of an installed face.
#pragma once

#include <afxwin.h>

class CFontObj : public CObject {
 public:
  static constexpr DWORD kTrueType = 0x1;
  explicit CFontObj(DWORD dwFlags) : m_dwFlags(dwFlags) {}
  bool IsTrueType() const { return (m_dwFlags & kTrueType) != 0; }

  DWORD m_dwFlags;
};
