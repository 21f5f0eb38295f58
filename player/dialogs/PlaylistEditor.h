// The play-list page's edits of the main window's play list and of its index
// of the playing entry: adding opened or dropped paths (folders searched for
// playable files) and deleting entries.
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include <functional>
#include <vector>

#include "ListItem.h"
#include "PlaylistHost.h"

class CPlaylistEditor {
 public:
  CPlaylistEditor(CList<CListItem>* playlist, int* currentIndex) : m_playlist(playlist), m_current(currentIndex) {}

  // Null when there is no main window to ask.
  void SetHost(IPlaylistHost* host) { m_host = host; }

  // Folders and playable files (.ksv, .mp2) of paths, up to the first empty
  // one, sorted by name; folders give their files. Position -1 appends
  // (an entry already there, in any case, is left out), another inserts there.
  void AddPaths(const CStringList& paths, int position);
  void AppendPath(const CString& path);
  void InsertPathAt(const CString& path, int position);
  // Deletes the entries at rows (any order); stop runs before the playing
  // entry goes and when the list ends up empty.
  void DeleteEntries(std::vector<int> rows, const std::function<void()>& stop);

  // The files of a folder and of its sub-folders, each folder's files and
  // sub-folders in name order, depth first. Links to folders are not
  // followed: one back up the tree would never end.
  static void ScanFolder(const CString& folder, CStringList& out);
  // 0 for a recording (.ksv), 1 for any other medium.
  static int ImageOf(const CString& path);

  CString m_lastDroppedPath;

 private:
  bool HostPlaying() const;
  bool Contains(const CString& path) const;

  CList<CListItem>* m_playlist;
  int* m_current;
  IPlaylistHost* m_host = nullptr;
};
