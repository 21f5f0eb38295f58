// CDlgVideoList: the TV channel page. One row per channel of the region; a
// double click tunes, a right click offers playing the channel, copying it
// into a user preset or, while a preset is the region, deleting it there.
// Two buttons ask the main window for a channel scan and the reservations.
#pragma once

#include <afxcmn.h>
#include <afxtempl.h>

#include "BroadItem.h"
#include "ListItem.h"
#include "SkinButton.h"
#include "SkinChannelListCtrl.h"
#include "StackedPage.h"

class CDlgVideoList : public TStackedPage {
 public:
  CDlgVideoList(CList<CBroadItem>* channels, CWnd* parent, HWND mainWnd);
  ~CDlgVideoList() override;

  // Rows rebuilt from the channel list.
  void RefreshList();
  // The playing channel marked and scrolled into view.
  void SelectChannel(int index);
  // The channel menu after "再生" for a channel and the region code: three
  // preset items outside the presets, the delete item inside one.
  static void AppendChannelMenuItems(CMenu* popup, int channel, int region);

  BOOL PreTranslateMessage(MSG* pMsg) override;

  CSkinChannelListCtrl& List() { return m_list; }
  int CurrentChannel() const { return m_nCurrentChannel; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnListClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListDoubleClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListChannelMenu(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPlayChannel(UINT id);
  afx_msg void OnIgnored(UINT id);
  afx_msg void OnAddToPreset(UINT id);
  afx_msg void OnDeleteFromPreset(UINT id);
  afx_msg void OnScan();
  afx_msg void OnReservations();
  DECLARE_MESSAGE_MAP()

 private:
  HWND m_hMainWnd;
  CList<CBroadItem>* m_pChannels;
  CList<CListItem> m_rows;
  int m_nCurrentChannel;
  CImageList m_rowIcons;
  CImageList m_rowHeightImages;
  CToolTipCtrl m_toolTip;
  CSkinButton m_scanButton;
  CSkinButton m_reservationButton;
  CSkinChannelListCtrl m_list;
};
