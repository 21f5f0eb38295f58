// Text drawn in runs that tag marks start: a mark with a record switches to
// a font of the record's face (and, when asked, to the record's colour); a
// mark without one goes back to the font and colour the text began with.
// Shared by the programme grid and the marquee label, which draw the same
// runs on every paint: the run fonts are made once per face and height and
// kept as long as the drawer.
#pragma once

#include <afxwin.h>

#include <map>
#include <string>
#include <utility>

#include "TagMark.h"
#include "gdi/unique_gdi_object.h"

class TagRunDrawer {
 public:
  enum class Colours { kKept, kFromMarks };

  // Draws text in rect with format, each run laid out on one line after the
  // one before, starting in baseFont (the DC's own font when null); the run
  // fonts are runHeight high and of weight 300. An empty face keeps the font
  // in use, as does a font that cannot be made. The DC's font and text
  // colour are as before afterwards.
  void Draw(CDC* pDC, const CString& text, CRect rect, UINT format, const TagMarkList& marks, HFONT baseFont,
            int runHeight, Colours colours);
  // How many run fonts the drawer made (and keeps).
  int FontsMade() const { return static_cast<int>(m_fonts.size()); }

 private:
  HFONT RunFont(int height, LPCWSTR face);

  std::map<std::pair<int, std::u16string>, UniqueGdiObject<HFONT>> m_fonts;
};
