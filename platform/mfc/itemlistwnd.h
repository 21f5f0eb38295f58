// CItemListWnd: what CListBox and CComboBox share, their list of strings and
// item data reached by messages that differ only in their names (LB_* and
// CB_*), and owner-drawn items painted in DrawItem and sized in MeasureItem,
// reached by reflection.
#pragma once

#include "mfc/cstring.h"
#include "mfc/wnd.h"

class PELKO_API CItemListWnd : public CWnd {
  DECLARE_DYNAMIC(CItemListWnd)
 public:
  // The control's item messages.
  struct Messages {
    UINT add, insert, remove, reset, count, getCurSel, setCurSel, getText, getTextLen, find, findExact, select,
        getData, setData, getItemHeight, setItemHeight;
  };
  static const Messages kListBoxMessages, kComboBoxMessages;

  int AddString(LPCTSTR lpszItem);
  int InsertString(int nIndex, LPCTSTR lpszItem);
  int DeleteString(UINT nIndex);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  int FindString(int nStartAfter, LPCTSTR lpszItem) const;
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
  int SelectString(int nStartAfter, LPCTSTR lpszItem);
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  int GetItemHeight(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  explicit CItemListWnd(const Messages& messages) : m_messages(messages) {}
  // An item's text (GetText, GetLBText): into a buffer, or as a CString
  // (empty for no such item); its length, LB_ERR/CB_ERR for no such item.
  int ItemText(int nIndex, LPTSTR lpszBuffer) const;
  void ItemText(int nIndex, CString& rString) const;
  int ItemTextLength(int nIndex) const;

 private:
  int Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  const Messages& m_messages;
};
