// CDlgChannel: the skinned pane beside the main window's picture. Its TV
// channel, EPG and play-list pages share one spot and are chosen with three
// skinned buttons; keys pressed in it go to the main window. It also rebuilds
// the main window's channel list for the region chosen.
#pragma once

#include <afxcmn.h>
#include <afxtempl.h>
#include <afxwin.h>

#include "BroadItem.h"
#include "EpgRow.h"
#include "ListItem.h"
#include "SkinButton.h"
#include "StackedDialog.h"

class CDlgVideoList;
class CDlgEpgList;
class CDlgFileList;

class CDlgChannel : public TStackedDialog {
 public:
  // The page shown last: Settings\channel "page".
  static constexpr UINT kDefaultPage = 320;
  static constexpr UINT kCyclePagesCommand = 32848;

  CDlgChannel(CList<CBroadItem>* channels, CList<CListItem>* playlist, int* currentFileIndex, HWND mainWnd,
              CWnd* parent);
  ~CDlgChannel() override;

  // Latches the page's button, stores and announces the page, then shows it;
  // nothing when it is shown already.
  void ShowPage(UINT pageId);
  // The playing channel (page 320) or file (page 182) marked in its page.
  void SelectItem(UINT pageId, int index);
  void RefreshFileList();
  void ClearEpg();
  // The grids copy what they keep: the row and its marks stay the caller's.
  void SetEpgRow(const EpgRow& row);
  // The channel list for the region stored now, shown on the TV page.
  void ReloadChannelList();

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Writes the window rectangle to Settings\channel before the window goes.
  BOOL DestroyWindow() override;

  CDlgVideoList* TvPage() const { return m_pTvPage; }
  CDlgEpgList* EpgPage() const { return m_pEpgPage; }
  CDlgFileList* FilePage() const { return m_pFilePage; }
  CSkinButton& PageButton(UINT pageId);

 protected:
  TStackedPage* CreatePage(UINT pageId) override;
  void OnPageChanged(UINT, BOOL) override {}
  BOOL OnInitDialog() override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  // The pages go with the page list.
  afx_msg void OnDestroy();
  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnExitSizeMove(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTvButton();
  afx_msg void OnEpgButton();
  afx_msg void OnFileButton();
  afx_msg void OnCyclePages();
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceFirstTime();
  void RestoreDragSetting();
  void DestroyPagesFirst();

  CList<CBroadItem>* m_pChannels;
  CList<CListItem>* m_pPlaylist;
  int* m_pCurrentFileIndex;
  HWND m_hMainWnd;
  HWND m_hNotifyWnd;
  CDlgVideoList* m_pTvPage = nullptr;  // owned by the page list
  CDlgEpgList* m_pEpgPage = nullptr;
  CDlgFileList* m_pFilePage = nullptr;
  CSkinButton m_tvButton;
  CSkinButton m_epgButton;
  CSkinButton m_fileButton;
  CToolTipCtrl m_toolTip;
  HACCEL m_hAccel = nullptr;
  BOOL m_bFullDrag;
};
