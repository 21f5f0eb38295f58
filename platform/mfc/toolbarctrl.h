// CToolBarCtrl: the toolbar's messages as members.
#pragma once

#include "commctrl/toolbar.h"
#include "mfc/imagelist.h"
#include "mfc/wnd.h"

// Sends toolbar operations as messages to the window, which owns the buttons and their state. Some
// calls take a zero-based index and others a command id, and CommandToIndex converts from id to
// index. The only state kept here is the image list pointer.
class PELKO_API CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
 public:
  CToolBarCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;  // the window-class form stays reachable

  void SetButtonStructSize(int nSize) { Send(TB_BUTTONSTRUCTSIZE, (WPARAM)nSize); }
  // Width goes in the low word and height in the high word: 16 by 15 is sent as 0x000F0010. Set
  // this before adding bitmaps.
  BOOL SetBitmapSize(SIZE size) { return (BOOL)Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  BOOL SetButtonSize(SIZE size) { return (BOOL)Send(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  // Packed the same way, with the width in the low word and the height in the high word.
  DWORD GetButtonSize() const { return (DWORD)Send(TB_GETBUTTONSIZE); }
  BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons) { return (BOOL)Send(TB_ADDBUTTONSW, nNumButtons, (LPARAM)lpButtons); }
  BOOL InsertButton(int nIndex, LPTBBUTTON lpButton) { return (BOOL)Send(TB_INSERTBUTTONW, nIndex, (LPARAM)lpButton); }
  BOOL DeleteButton(int nIndex) { return (BOOL)Send(TB_DELETEBUTTON, nIndex); }
  int GetButtonCount() const { return (int)Send(TB_BUTTONCOUNT); }
  BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const { return (BOOL)Send(TB_GETBUTTON, nIndex, (LPARAM)lpButton); }
  // Gives -1 when no button has this command id.
  int CommandToIndex(UINT nID) const { return (int)Send(TB_COMMANDTOINDEX, nID); }
  // Takes a position in the bar, whereas GetRect takes a command id.
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return (BOOL)Send(TB_GETITEMRECT, nIndex, (LPARAM)lpRect); }
  BOOL GetRect(int nID, LPRECT lpRect) const { return (BOOL)Send(TB_GETRECT, nID, (LPARAM)lpRect); }
  // Zero or more is the index of the button under the point; a negative result means that no
  // button is there.
  int HitTest(LPPOINT ppt) const { return (int)Send(TB_HITTEST, 0, (LPARAM)ppt); }
  int GetHotItem() const { return (int)Send(TB_GETHOTITEM); }
  int SetHotItem(int nHot) { return (int)Send(TB_SETHOTITEM, nHot); }
  BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return (BOOL)Send(TB_ENABLEBUTTON, nID, MAKELPARAM(bEnable, 0)); }
  BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return (BOOL)Send(TB_CHECKBUTTON, nID, MAKELPARAM(bCheck, 0)); }
  BOOL PressButton(int nID, BOOL bPress = TRUE) { return (BOOL)Send(TB_PRESSBUTTON, nID, MAKELPARAM(bPress, 0)); }
  BOOL HideButton(int nID, BOOL bHide = TRUE) { return (BOOL)Send(TB_HIDEBUTTON, nID, MAKELPARAM(bHide, 0)); }
  // Replaces all the TBSTATE_ bits at once, so combine with GetState to keep the others.
  BOOL SetState(int nID, UINT nState) { return (BOOL)Send(TB_SETSTATE, nID, MAKELPARAM(nState, 0)); }
  // Gives -1 for an unknown id, which must be ruled out before testing bits.
  int GetState(int nID) const { return (int)Send(TB_GETSTATE, nID); }
  // The message answers with the button's index or -1, so index 0 is a success and the test is >=
  // 0. The caller sets cbSize and dwMask first.
  BOOL GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const { return (int)Send(TB_GETBUTTONINFOW, nID, (LPARAM)ptbbi) >= 0; }
  BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi) { return (BOOL)Send(TB_SETBUTTONINFOW, nID, (LPARAM)ptbbi); }
  DWORD SetExtendedStyle(DWORD dwExStyle) { return (DWORD)Send(TB_SETEXTENDEDSTYLE, 0, dwExStyle); }
  DWORD GetExtendedStyle() const { return (DWORD)Send(TB_GETEXTENDEDSTYLE); }
  void SetStyle(DWORD dwStyle) { Send(TB_SETSTYLE, 0, dwStyle); }
  DWORD GetStyle() const { return (DWORD)Send(TB_GETSTYLE); }
  void AutoSize() { Send(TB_AUTOSIZE); }
  CImageList* SetImageList(CImageList* pImageList);

 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  CImageList* m_imageList = nullptr;  // as given, not owned
};
