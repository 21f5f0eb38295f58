// How paths a user drops or opens become play-list entries: media files are
// taken, folders are walked for media files, and play lists written by other
// programs (m3u, pls, asx) give their entries. Paths that cannot be read, are
// too long for a path or are no media are left out.
#pragma once

#include <afx.h>
#include <afxtempl.h>

class CPlaylistExpansion {
 public:
  // The longest path kept, in characters (a Windows path buffer less its end mark).
  static constexpr int kMaxPathLength = MAX_PATH - 1;

  // The given paths in order up to the first empty one, expanded into
  // result, each level sorted by file name. Every play list is read once
  // per expansion, so lists naming themselves or each other end.
  void Expand(const CStringList& given, CStringList& result);

  // The media files of a folder into out, sorted by file name; with
  // recursive set its sub-folders as well, except those reached through a
  // link. Sub-folders of a collected folder are always walked.
  static void CollectMediaFiles(const CString& folder, CStringList& out, BOOL recursive);
  // Appends the path of every entry of a play list; returns their number.
  static int ReadPlaylistFile(const CString& path, CStringList& out);
  // m3u, pls or asx, by extension.
  static bool IsPlaylistFile(const CString& path);

 private:
  void ExpandPlaylist(const CString& path, CStringList& result);

  CStringList m_readLists;  // full paths of the play lists already read
};
