// CDlgRadioChannel: the compact channel window, a small skinned popup that
// shows the play-list page or the TV channel page on its own. It is dragged
// by any point of its surface, hands the releases of Up, Down and F8 and the
// menu key's request to the main window, which acts on them as on its own,
// and asks the main window to close it with its "X" button.
#pragma once

#include <afxtempl.h>
#include <afxwin.h>

#include "BroadItem.h"
#include "ListItem.h"
#include "SkinButton.h"
#include "gdi/unique_gdi_object.h"

class CDlgVideoList;
class CDlgFileList;

class CDlgRadioChannel : public CDialog {
 public:
  static constexpr int kFilePage = 2;
  static constexpr int kTvPage = 3;
  static constexpr UINT kPressTimer = 1092;

  CDlgRadioChannel(CList<CBroadItem>* channels, CList<CListItem>* playlist, int pageKind, int* currentFileIndex,
                   HWND mainWnd, CWnd* parent);
  ~CDlgRadioChannel() override;

  void SelectItem(UINT pageId, int index);
  void RefreshChannelList();
  void RefreshFileList();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL DestroyWindow() override;

  // The window's shape for a client size, from the pieces' sizes: the
  // 12-point polygon without the corner boxes, or-ed with the corner pieces.
  HRGN CreateFrameRegion(int width, int height) const;

  CDlgVideoList* TvPage() const { return m_pTvPage.get(); }
  CDlgFileList* FilePage() const { return m_pFilePage.get(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnCloseButton();
  afx_msg void OnClose();
  afx_msg LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  enum Piece { kTopLeft, kTopMiddle, kTopRight, kBottomLeft, kBottomRight, kPieceCount };
  SIZE PieceSize(Piece piece) const;
  // The close button, the page and the window's shape for a client size.
  void Layout(int cx, int cy);

  HWND m_hMainWnd;
  HACCEL m_hAccel = nullptr;
  UniqueGdiObject<HBRUSH> m_background;
  int* m_pCurrentFileIndex;
  BOOL m_bFullDrag;
  BOOL m_bPressArmed = TRUE;
  std::unique_ptr<CDlgVideoList> m_pTvPage;
  std::unique_ptr<CDlgFileList> m_pFilePage;
  UniqueGdiObject<HBITMAP> m_pieces[kPieceCount];
  CList<CListItem>* m_pPlaylist;
  CList<CBroadItem>* m_pChannels;
  int m_nPageKind;
  CSkinButton m_closeButton;
};
