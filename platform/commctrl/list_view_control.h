// SysListView32 in report view: the items (or, with owner data, only their
// count and states), the columns kept in a header child, scrolling by rows,
// painting (owner-drawn rows included), and the mouse and keys.
#pragma once

#include <string>
#include <vector>

#include "commctrl/control_window.h"
#include "commctrl/list_view_label_edit.h"
#include "commctrl/listview.h"

namespace pelko::commctrl {

class ListViewControl : public ControlBase {
 public:
  ListViewControl(HWND window, const CREATESTRUCTW& create);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  static void Register();

 private:
  struct Column {
    int format = LVCFMT_LEFT;
    std::u16string text;
    int subItem = 0;
  };
  struct Item {
    std::u16string text;
    bool textCallback = false;
    int image = 0;
    LPARAM lParam = 0;
    std::vector<std::u16string> subTexts;  // sub-items 1, 2, ...
  };

  bool OwnerData() const { return (Style() & LVS_OWNERDATA) != 0; }
  bool OwnerDraw() const { return (Style() & LVS_OWNERDRAWFIXED) != 0; }
  bool WholeRow() const { return OwnerDraw() || (m_exStyle & LVS_EX_FULLROWSELECT); }
  int Count() const { return (int)m_states.size(); }
  bool ValidItem(int item) const { return item >= 0 && item < Count(); }

  // Geometry: the client area less the border, less the header, less the
  // scroll bar while it is drawn.
  RECT ContentRect() const;
  RECT RowsRect() const;
  int RowHeight() const;
  int CountPerPage() const;
  int ColumnWidth(int column) const;
  std::vector<int> ColumnOrder() const;
  int TotalWidth() const;
  int StateImageWidth() const;
  int SmallImageWidth() const;
  RECT ItemRect(int item, int code) const;
  RECT SubItemRect(int item, int subItem, int code) const;
  int HitTest(LVHITTESTINFO& info, bool subItems) const;
  void LayoutHeader();

  // Scrolling.
  bool NeedsScrollBar() const;
  bool ScrollBarDrawn() const;
  void SetTopIndex(int top);
  void ClampTop();
  void UpdateScrollInfo();
  void EnsureVisible(int item);
  void OnVScroll(int code, int position);
  RECT ScrollBarRect() const;

  // Items, texts and states.
  int InsertItem(const LVITEMW& item);
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  BOOL GetItem(LVITEMW& item);
  BOOL SetItem(const LVITEMW& item);
  void FetchText(int item, int subItem, LPWSTR buffer, int size);
  std::u16string ItemText(int item, int subItem);
  int ItemImage(int item);
  LPARAM ItemParam(int item) const;
  bool ChangeState(int item, UINT state, UINT mask);
  void SetItemStateAll(UINT state, UINT mask);
  void SelectOnly(int item);
  void SelectRange(int from, int to);
  int NextItem(int start, UINT flags) const;
  void SetItemCount(int count, DWORD flags);

  // Columns.
  int InsertColumn(int index, const LVCOLUMNW& column);
  BOOL DeleteColumn(int index);
  BOOL GetColumn(int index, LVCOLUMNW& column) const;
  BOOL SetColumn(int index, const LVCOLUMNW& column);
  BOOL SetColumnWidth(int index, int width);
  int StringWidth(std::u16string_view text) const;

  // Painting.
  void InvalidateItem(int item);
  void Paint(HDC dc);
  void PaintRow(HDC dc, int item);
  void DrawOwnerRow(HDC dc, int item);
  void PaintScrollBar(HDC dc);
  bool ShowsSelected(int item) const;

  // Input.
  void OnButtonDown(UINT keys, POINT point, bool doubleClick);
  void OnButtonUp(POINT point);
  void OnMouseMove(UINT keys, POINT point);
  void OnScrollBarPress(POINT point);
  void OnKeyDown(UINT key);
  void OnWheel(int delta);
  void NotifyActivate(UINT code, int item, int subItem, POINT point);
  void MeasureRows();
  void ForwardHeaderNotify(NMHDR& header);

  // Renaming an item's label in an edit box over it.
  HWND EditLabel(int item);
  void LabelEdited(int item, const std::u16string* text);

  HWND m_header = nullptr;
  std::vector<Column> m_columns;
  std::vector<Item> m_items;   // empty with owner data
  std::vector<UINT> m_states;  // one per row in both modes
  HIMAGELIST m_images[3] = {nullptr, nullptr, nullptr};
  COLORREF m_textColor;
  COLORREF m_textBkColor;
  COLORREF m_bkColor;
  DWORD m_exStyle = 0;
  int m_top = 0;
  int m_focused = -1;
  int m_mark = -1;
  int m_measuredHeight = 0;
  bool m_hasFocus = false;
  int m_wheelRest = 0;

  // The press that may become a click or a drag.
  int m_pressItem = -1;
  int m_pressSubItem = 0;
  POINT m_pressPoint{};
  bool m_pressing = false;
  bool m_pressIsDoubleClick = false;
  // The scroll bar thumb being dragged, and where it was grabbed.
  bool m_thumbDrag = false;
  int m_thumbGrab = 0;

  ListViewLabelEdit m_labelEdit{[this](int item, const std::u16string* text) { LabelEdited(item, text); }};
};

}  // namespace pelko::commctrl
