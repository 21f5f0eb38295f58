/*
 * Edits a play list and a current index that belong to the caller, through the two pointers given
 * to the constructor. AddPaths filters and sorts the paths, expands folders through ScanFolder and
 * hands each file to AppendPath or InsertPathAt. Those two and DeleteEntries adjust the current
 * index together with the list, and -1 stands for an empty list.
 */
#include "PlaylistEditor.h"

#include <algorithm>

#include "MediaKinds.h"
#include "Paths.h"

namespace {

DWORD AttributesOf(const CString& path) { return GetFileAttributesW(path); }

// INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so a path that does not
// exist would pass as a folder without the first test.
bool IsFolder(DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY); }

}  // namespace

int CPlaylistEditor::ImageOf(const CString& path) { return GetMediaKind(path) == kMediaRecording ? 0 : 1; }

// With no host to ask, playback is assumed, so InsertPathAt does not move the index to a dropped
// file.
bool CPlaylistEditor::HostPlaying() const { return m_host == nullptr || m_host->IsPlaying(); }

bool CPlaylistEditor::Contains(const CString& path) const {
  for (POSITION pos = m_playlist->GetHeadPosition(); pos != nullptr;)
    if (m_playlist->GetNext(pos).text.CompareNoCase(path) == 0) return true;
  return false;
}

// Collects the whole folder and closes the find handle before going into sub-folders, so just one
// search is open however deep the tree is. Results are appended to out, and a folder that cannot
// be searched adds nothing.
void CPlaylistEditor::ScanFolder(const CString& folder, CStringList& out) {
  CStringList found;
  CString pattern;
  pattern.Format(u"%s\\*", folder.GetString());
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const CString name = data.cFileName;
    // These two entries name the folder itself and its parent, so following them would recurse
    // without end. continue still runs FindNextFileW in the loop condition.
    if (name == u"." || name == u"..") continue;
    const CString path = folder + u"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(AttributesOf(path) & FILE_ATTRIBUTE_REPARSE_POINT)) found.AddTail(path);
    } else if (GetMediaKind(path) != kMediaOther && IsPlayableFile(path)) {
      const CString longPath = GetLongPath(path);
      // When no long form comes back, the path is kept as it was found.
      found.AddTail(longPath.IsEmpty() ? path : longPath);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  SortPathList(&found, FALSE);
  for (POSITION pos = found.GetHeadPosition(); pos != nullptr;) {
    const CString& path = found.GetNext(pos);
    // found holds plain paths for files and folders alike, so the kind has to be asked again here.
    if (IsFolder(AttributesOf(path)))
      ScanFolder(path, out);
    else
      out.AddTail(path);
  }
}

void CPlaylistEditor::AddPaths(const CStringList& paths, int position) {
  CStringList kept;
  for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) {
    const CString& path = paths.GetNext(pos);
    if (path.IsEmpty()) break;
    if (IsFolder(AttributesOf(path)) || (AttributesOf(path) != INVALID_FILE_ATTRIBUTES && IsPlayableFile(path)))
      kept.AddTail(path);
  }
  SortPathList(&kept, FALSE);
  CStringList expanded;
  for (POSITION pos = kept.GetHeadPosition(); pos != nullptr;) {
    const CString& path = kept.GetNext(pos);
    if (IsFolder(AttributesOf(path)))
      ScanFolder(path, expanded);
    else
      expanded.AddTail(path);
  }
  for (POSITION pos = expanded.GetHeadPosition(); pos != nullptr;) {
    const CString& path = expanded.GetNext(pos);
    if (position < 0 || position >= (int)m_playlist->GetCount()) {
      AppendPath(path);
    } else {
      // The position moves on with each insert, so two files inserted at 1 land in rows 1 and 2 in
      // their sorted order.
      InsertPathAt(path, position++);
    }
  }
}

void CPlaylistEditor::AppendPath(const CString& path) {
  if (Contains(path)) return;
  m_playlist->AddTail(CListItem(path, ImageOf(path)));
  const int row = (int)m_playlist->GetCount() - 1;
  // The first entry of an empty list becomes the current one. While the host is idle, the next
  // line can then move the index to the file that was dropped last.
  if (*m_current == -1) *m_current = 0;
  if (m_host != nullptr && !m_host->IsPlaying() && path == m_lastDroppedPath) *m_current = row;
}

// Does not look for duplicates, unlike AppendPath. With the index at 2, an insert at 1 moves it to
// 3 and an insert at 3 leaves it alone.
void CPlaylistEditor::InsertPathAt(const CString& path, int position) {
  POSITION at = m_playlist->FindIndex(position);
  if (at == nullptr) {
    AppendPath(path);
    return;
  }
  m_playlist->InsertBefore(at, CListItem(path, ImageOf(path)));
  // The playing entry stays the same file.
  if (*m_current >= position) ++*m_current;
  if (!HostPlaying() && path == m_lastDroppedPath) *m_current = position;
}

void CPlaylistEditor::DeleteEntries(std::vector<int> rows, const std::function<void()>& stop) {
  // Rows are sorted, stripped of repeats and removed from the back, so the numbers of the rows
  // still to go stay valid. For rows 4, 1, 4 and index 3, row 4 goes first, then row 1, and the
  // index ends at 2.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const int playing = *m_current;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    POSITION at = m_playlist->FindIndex(*it);
    if (at == nullptr) continue;
    if (*it == playing && stop) stop();
    m_playlist->RemoveAt(at);
    if (*it < *m_current) --*m_current;
  }
  // If the current entry was the last row and is gone, the index is pulled back: with index 2 and
  // two entries left it becomes 1. When deleting the playing entry empties the list, stop runs
  // twice, so it must bear a second call.
  const int count = (int)m_playlist->GetCount();
  if (count == 0) {
    if (stop) stop();
    *m_current = -1;
  } else {
    *m_current = std::clamp(*m_current, 0, count - 1);
  }
}
