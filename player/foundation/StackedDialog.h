// TStackedDialog: a skinned dialog that shows one of several child pages at
// a time in one spot, the top-left corner of a placeholder control. Derived
// dialogs make the pages (CreatePage) and hear when one is shown or hidden.
#pragma once

#include <afxtempl.h>
#include <afxwin.h>

#include "StackedFrame.h"
#include "StackedPageRecord.h"

class TStackedPage;

class TStackedDialog : public CDialog {
 public:
  TStackedDialog(UINT placeholderId, UINT templateId, CWnd* parent);
  ~TStackedDialog() override;

  void SetPlaceholder(UINT controlId) { m_placeholderId = controlId; }
  // Takes the strips; any may be null (not painted, no room in the region).
  BOOL SetFrameBitmaps(HBITMAP top, HBITMAP bottom, HBITMAP left, HBITMAP background, HBITMAP right,
                       COLORREF transparent);

  // Appends a record, makes the page from the template numbered pageId and
  // puts it at the placeholder, hidden; the record stays inside the list.
  TStackedPageInfo* AddPage(UINT pageId, DWORD value1 = 0, DWORD value2 = 0, DWORD value3 = 0);
  // Hides the page shown, then shows the first page with that id, if any.
  void ShowPage(UINT pageId);
  TStackedPageInfo* GetActivePageInfo();
  UINT GetActivePageId();

  void ActivatePage(TStackedPageInfo* info);
  void DeactivatePage(TStackedPageInfo* info);
  void DestroyPage(TStackedPageInfo* info);
  void DestroyAllPages();

  const StackedFrame& Frame() const { return m_frame; }

 protected:
  // A new page object, not yet created, for every id the dialog adds.
  virtual TStackedPage* CreatePage(UINT pageId) = 0;
  virtual void OnPageChanged(UINT pageId, BOOL shown) = 0;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange*) override {}

  afx_msg LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  // A press anywhere on the surface moves the window.
  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  UINT m_placeholderId;
  CList<TStackedPageInfo> m_pages;
  StackedFrame m_frame;
};
