// What a list view of the layer shows, read as a test reads it: its rows'
// texts and where a row lies on the screen. The includer has the layer's
// headers (windows.h, commctrl.h).
#pragma once

#include <string>
#include <vector>

namespace list_view_rows {

// Each row's text in the first column, without the blanks it is indented by.
inline std::vector<std::u16string> Texts(HWND list) {
  std::vector<std::u16string> texts;
  const int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  for (int row = 0; row < count; ++row) {
    WCHAR text[MAX_PATH] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    const std::u16string shown = text;
    const size_t first = shown.find_first_not_of(u' ');
    texts.push_back(first == std::u16string::npos ? u"" : shown.substr(first));
  }
  return texts;
}

// The last row with that text, or -1.
inline int LastRowOf(HWND list, const std::u16string& text) {
  const std::vector<std::u16string> texts = Texts(list);
  for (int row = (int)texts.size() - 1; row >= 0; --row)
    if (texts[row] == text) return row;
  return -1;
}

// Whether the row lies among the rows the list shows now.
inline bool InSight(HWND list, int row) {
  const int top = (int)SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
  return row >= top && row < top + (int)SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0);
}

// A point on the screen inside the row's label.
inline POINT OnScreen(HWND list, int row) {
  RECT label{LVIR_LABEL};
  SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
  POINT at{label.left + 10, (label.top + label.bottom) / 2};
  ClientToScreen(list, &at);
  return at;
}

}  // namespace list_view_rows
