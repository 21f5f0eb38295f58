// The edit box a list view puts over an item's label while it is renamed.
// Enter and a lost focus keep the text, Esc drops it; either way the list
// hears the end once, after the box is gone from the screen.
#pragma once

#include <functional>
#include <string>

#include "user/window.h"

namespace pelko::commctrl {

class ListViewLabelEdit {
 public:
  // Called once per edit: the item and the text typed, or null when dropped.
  using Ended = std::function<void(int item, const std::u16string* text)>;

  explicit ListViewLabelEdit(Ended ended) : m_ended(std::move(ended)) {}
  ~ListViewLabelEdit();
  ListViewLabelEdit(const ListViewLabelEdit&) = delete;
  ListViewLabelEdit& operator=(const ListViewLabelEdit&) = delete;

  // Opens the box on `list` over `box` (list client coordinates) with the
  // whole text selected and the focus in it; null when it could not be made.
  HWND Begin(HWND list, int item, const RECT& box, const std::u16string& text, HFONT font);
  // Ends the edit in progress, keeping or dropping the text.
  void End(bool keep);
  // Ends it without telling anyone (the item went away, or the list does).
  void Abandon();

  HWND Window() const { return m_edit; }
  int Item() const { return m_item; }

 private:
  static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
  void Close();

  Ended m_ended;
  HWND m_edit = nullptr;
  int m_item = -1;
  WNDPROC m_editProc = nullptr;
};

}  // namespace pelko::commctrl
