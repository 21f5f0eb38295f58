// CDlgFileList: the play-list page. The main window's play list as a
// skinned list: files added through the open-file dialog or dropped (folders
// searched for playable files), selected entries deleted, an entry played
// with a double click.
#pragma once

#include <afxcmn.h>
#include <afxtempl.h>

#include "ListItem.h"
#include "PlaylistEditor.h"
#include "SkinButton.h"
#include "SkinListCtrl.h"
#include "StackedPage.h"

class CDlgFileList : public TStackedPage {
 public:
  CDlgFileList(CList<CListItem>* playlist, int* currentFileIndex, CWnd* parent, HWND mainWnd);
  ~CDlgFileList() override;

  // Rows rebuilt from the play list, the playing entry marked.
  void RefreshList();
  // The entry marked current and scrolled into view, nothing selected.
  void SelectItem(int index);
  // Adds the paths as the page does for a drop at a list row (-1: none).
  void DropPaths(const CStringList& paths, int row);
  // Deletes the selected entries.
  void DeleteSelected();
  // Tests and hosts without a main window of the player's kind name their own.
  void SetHost(IPlaylistHost* host) { m_editor.SetHost(host); }

  BOOL PreTranslateMessage(MSG* pMsg) override;

  CSkinListCtrl& List() { return m_list; }
  const CString& InitialFolder() const { return m_strInitialFolder; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  // Rows follow the play list after an edit; the list hides meanwhile.
  void EditList(const std::function<void()>& edit);

  HWND m_hMainWnd;
  CList<CListItem>* m_pPlaylist;
  int* m_pCurrentFileIndex;
  CPlaylistEditor m_editor;
  CImageList m_rowIcons;
  CImageList m_rowHeightImages;
  CString m_strInitialFolder;
  CToolTipCtrl m_toolTip;
  CSkinButton m_addButton;
  CSkinButton m_deleteButton;
  CSkinListCtrl m_list;
};
