// The main window's lists: reservations, the play list with its current
// index and the channel list, with the files that keep them across runs
// ("Pelko.ksr" in the data folder, "Pelko.ksp" in the program folder) and the
// recent-media positions of the profile. CMenuWnd derives from it and answers
// the hooks below; the owner sets both folders (each ending in a backslash).
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include "BroadItem.h"
#include "ChannelItem.h"
#include "ListItem.h"
#include "ListFileText.h"

class CMenuWndLists {
 public:
  CMenuWndLists();
  virtual ~CMenuWndLists();

  void SaveReservationList();
  void LoadReservationList();

  void SavePlaylist();
  void LoadPlaylist();
  void ClearPlaylist();
  void AddPlaylistPath(const CString& path);
  int AddPlaylistPaths(CStringList& paths);

  // Settings files the registry found damaged while they were read, told
  // to the user as a damaged list file is.
  void ReportSettingsDamage();

  void SaveRecentPosition();
  void ResumeRecentPosition();

  // The play-list cursor; the paths are the entries' texts, compared exactly.
  bool GetCurrentItem(CString& path);
  bool GetFirstItem(CString& path);
  bool GetPreviousItem(CString& path);
  bool GetNextItem(CString& path, bool wrap);
  bool SelectItemByPath(const WCHAR* path);
  int LookUpItemByPath(const WCHAR* path) const;

  CList<CChannelItem> m_reservations;
  CList<CListItem> m_playlist;
  int m_nPlaylistIndex = 0;
  CList<CBroadItem> m_channels;

  CString m_strDataFolder;
  CString m_strProgramFolder;
  BOOL m_bResume = TRUE;         // cleared when a medium played to its end
  BOOL m_bPlayAtLatest = FALSE;  // Settings\general play_at_latest

 protected:
  // Hooks of the main window.
  virtual void ArmReservationTimer() {}
  virtual void ShowPlaylistRow(int /*index*/) {}
  // The playing medium's source name and position (100 ns); FALSE without a player.
  virtual BOOL GetPlayerMedia(CString& /*source*/, LONGLONG& /*position*/) { return FALSE; }
  virtual void SetPlayerPosition(LONGLONG /*position*/) {}
  // A list file that could not be read whole or saved.
  virtual void ReportListFileProblem(const CString& text);

 private:
  CString ReservationListPath() const;
  CString PlaylistPath() const;
  // Keeps a damaged file aside and tells the user which file holds what.
  void KeepDamaged(const CString& path);
  // Reads a list file; one that is no regular file or larger than maxBytes
  // is moved aside, the user told, and false returned, as for a missing one.
  bool ReadListFile(const CString& path, size_t maxBytes, ListFileLines& file);
  bool ShowEntryAt(int index, CString& path);
};
