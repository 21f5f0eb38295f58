// The reservation list: the main window's reservations, added, changed and
// deleted in place. The main window hears of every change at once
// (WM_RESERVATIONS_CHANGED) and once more when the dialog closes, so its
// reservation timer always watches the list's first entry.
#pragma once

#include <afxtempl.h>
#include <afxwin.h>

#include <vector>

#include "ChannelItem.h"
#include "ListCtrlEx.h"

class CDlgReservedRecord : public CDialog {
 public:
  CDlgReservedRecord(CList<CChannelItem>* pList, CWnd* pParent = nullptr);
  ~CDlgReservedRecord() override;

  CList<CChannelItem>* m_pList;
  CString m_strKind;
  int m_nCurrentChannel = 0;
  int m_bVideo = 1;

  BOOL DestroyWindow() override;

  // Texts of a row's columns; an entry whose station no channel of the list
  // carries says so, unless it is being recorded.
  static CString StateText(const CChannelItem& item, bool stationListed);
  static CString TimeText(const SYSTEMTIME& time);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  CListCtrlEx m_list;
  HACCEL m_hAccel = nullptr;

 private:
  // The entries the rows show, row by row, to tell whether the list moved under them.
  std::vector<CChannelItem> m_shown;

  void FillRows();
  void Refresh();
  void TellOwner();
  int SelectedRow() const;
  void SelectRow(int row);
  // The list position of the entry row shows, or NULL (after a refresh) when the list has changed under it.
  POSITION EntryOfRow(int row);

  afx_msg void OnAdd();
  afx_msg void OnChange();
  afx_msg void OnDelete();
  afx_msg void OnIepg();
  afx_msg void OnPreviousRow();
  afx_msg void OnNextRow();
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
