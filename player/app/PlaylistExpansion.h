// How paths a user drops or opens become play-list entries: media files are
// taken, folders are walked for media files, and play lists written by other
// programs (m3u, pls, asx) give their entries. Paths that cannot be read, are
// too long for a path or are no media are left out.
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include <set>
#include <utility>
#include <vector>

#include "ListFileText.h"

// Why a path the user gave was left out.
enum class LeftOutPath { kMissing, kNotPlayable, kTooLong, kNoMediaInFolder };

class CPlaylistExpansion {
 public:
  // The longest path kept, in characters (a Windows path buffer less its end mark).
  static constexpr int kMaxPathLength = MAX_PATH - 1;

  // The given paths in order up to the first empty one, expanded into
  // result, each level sorted by file name. Every play list is read once
  // per expansion, known by the file it is, not by the path's text: lists
  // naming themselves or each other, through links too, end.
  void Expand(const CStringList& given, CStringList& result);

  // The given paths left out: not there, no folder, media file or play list,
  // or too long to keep, in the order given; then the folders given that hold
  // no media file, in name order.
  const std::vector<std::pair<CString, LeftOutPath>>& LeftOut() const { return m_leftOut; }
  // The play lists left unread because they are no regular file or too large.
  const std::vector<std::pair<CString, OutsideFileRead>>& UnreadLists() const { return m_unreadLists; }
  // The one message that names them; empty when every list was read.
  CString UnreadListsMessage() const;

  // The media files of a folder into out, sorted by file name; with
  // recursive set its sub-folders as well, except those reached through a
  // link. Sub-folders of a collected folder are always walked.
  static void CollectMediaFiles(const CString& folder, CStringList& out, BOOL recursive);
  // Appends the path of every entry of a play list; returns how its file was read.
  static OutsideFileRead ReadPlaylistFile(const CString& path, CStringList& out);
  // m3u, pls or asx, by extension.
  static bool IsPlaylistFile(const CString& path);

 private:
  void ExpandPlaylist(const CString& path, CStringList& result);

  // The device and inode of each play list already read.
  std::set<std::pair<DWORD, ULONGLONG>> m_readLists;
  std::vector<std::pair<CString, OutsideFileRead>> m_unreadLists;
  std::vector<std::pair<CString, LeftOutPath>> m_leftOut;
};
