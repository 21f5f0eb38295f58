// CListItem: one row of the skinned lists (play-list entries, channel rows,
// programme rows). Owners keep them by value in a CList<CListItem>.
#pragma once

#include <afx.h>

class CListItem {
 public:
  CListItem() = default;
  CListItem(const CString& text, int image) : text(text), image(image) {}
  CListItem(const WCHAR* text, int image) : text(text != nullptr ? text : u""), image(image) {}

  CString text;     // a play-list entry's path, or the row's text
  int image = 0;    // play-list rows: 0 a recording (.ksv), 1 any other medium
  DWORD value1 = 0;  // words the lists never read; programme rows keep their start time in them
  DWORD value2 = 0;
};

// The hover tip of a play-list row: play-list rows show none.
CString GetPlaylistItemTip(const CListItem& item);
